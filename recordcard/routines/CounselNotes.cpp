/*
 * Reads and writes the counselling entries of 分析データ_MSG and reads question texts from 分析質問ファイル.
 * The history and single-entry loads share one answer column list and read Null sets and answers
 * as 0. The tick helpers convert an answer 1..5 to its box member and back. SaveEntry checks the
 * date and the set box before it opens a transaction. Inside it, the function makes sure the row
 * for the student and day exists, then updates the title and note, and writes the set and its five
 * answers only when a set number was given.
 */
#include "CounselNotes.h"
#include "platform/Database.h"
#include "platform/Values.h"
#include "common/schema/Names.h"

namespace recordcard {

namespace {

// History rows show at most this many characters of a title; a note is shown whole.
constexpr int kHistoryTitleLength = 20;
// Shared by both entry queries so readAnswers finds a1..a5 in each result.
const QString kAnswerColumns = QStringLiteral("a1, a2, a3, a4, a5");

// Question index 0..4 maps to columns a1..a5; for example 2 gives a3.
QString answerColumn(int question) { return QStringLiteral("a") + QString::number(question + 1); }

// An empty box is stored as an empty text, never as Null.
QString textValue(const QString& text) { return text.isNull() ? QStringLiteral("") : text; }

// Null in a set or answer column reads as 0, which the card treats as no set or unanswered.
int wholeOrZero(const QVariant& value) { return value.isNull() ? 0 : value.toInt(); }

// The query must stand on a row after next() and must have selected a1..a5.
Answers readAnswers(const QSqlQuery& query)
{
    Answers answers{};
    for (int q = 0; q < kQuestions; ++q)
        answers[static_cast<size_t>(q)] = wholeOrZero(platform::field(query, answerColumn(q)));
    return answers;
}

} // namespace

std::vector<HistoryRow> LoadEntryHistory(const QSqlDatabase& attendance, const QString& studentNo)
{
    QSqlQuery query = platform::runSql(
        attendance,
        QStringLiteral("SELECT ymd, taitol, msg, a_kbn, %1 FROM 分析データ_MSG WHERE Gno = ? ORDER BY ymd")
            .arg(kAnswerColumns),
        {studentNo});
    std::vector<HistoryRow> rows;
    while (query.next()) {
        HistoryRow row;
        row.date = platform::fieldText(query, common::col::ymd);
        const QString title = platform::fieldText(query, common::col::taitol);
        // An empty title falls back to the whole note; a 30-character title shows only its first
        // 20 characters, and the note is then not shown.
        row.content = title.isEmpty() ? platform::fieldText(query, common::col::msg) : title.left(kHistoryTitleLength);
        row.questionSet = wholeOrZero(platform::field(query, common::col::a_kbn));
        // Rows without a set keep all answers at 0, and the grid leaves those cells blank.
        if (row.questionSet != 0)
            row.answers = readAnswers(query);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<CounselEntry> LoadEntry(const QSqlDatabase& attendance, const QString& studentNo,
                                      const QString& dateText)
{
    // Both yy/mm/dd and yyyy/mm/dd are accepted; the lookup uses the normalised form that rows are
    // stored under.
    const std::optional<QString> day = platform::values::normalizeShortDate(dateText.trimmed());
    if (!day)
        return std::nullopt;
    QSqlQuery query = platform::runSql(
        attendance,
        QStringLiteral("SELECT ymd, taitol, msg, a_kbn, %1 FROM 分析データ_MSG WHERE Gno = ? AND ymd = ?")
            .arg(kAnswerColumns),
        {studentNo, *day});
    // A day with no entry gives nullopt, the same as a bad date, so callers cannot tell the two
    // apart.
    if (!query.next())
        return std::nullopt;
    CounselEntry entry;
    entry.date = platform::fieldText(query, common::col::ymd);
    entry.title = platform::fieldText(query, common::col::taitol);
    entry.note = platform::fieldText(query, common::col::msg);
    entry.questionSet = wholeOrZero(platform::field(query, common::col::a_kbn));
    // Answers are read whatever the set is, so the card ticks their boxes even when the set is 0.
    entry.answers = readAnswers(query);
    return entry;
}

std::optional<QuestionTexts> LoadQuestionSet(const QSqlDatabase& master, int setNumber)
{
    QSqlQuery query = platform::runSql(
        master, QStringLiteral("SELECT sm_1, sm_2, sm_3, sm_4, sm_5 FROM 分析質問ファイル WHERE sm_kbn = ?"),
        {setNumber});
    // An unknown set gives nullopt rather than five empty texts, so callers can tell a missing set
    // from blank texts.
    if (!query.next())
        return std::nullopt;
    QuestionTexts texts;
    for (int q = 0; q < kQuestions; ++q)
        texts[static_cast<size_t>(q)] = platform::fieldText(query, common::col::question(q + 1));
    return texts;
}

// Member i counts as answer 5 − i, and scanning upward keeps the last tick; members 1 and 3 ticked
// give 5 − 3 = 2, not 4.
int answerFromTicks(const std::array<bool, kAnswerBoxes>& ticked)
{
    int answer = 0;
    for (int member = 0; member < kAnswerBoxes; ++member)
        if (ticked[static_cast<size_t>(member)])
            answer = kAnswerBoxes - member;
    return answer;
}

// This is the inverse of answerFromTicks for one answer: 4 gives member 1 and 1 gives member 4,
// while 0 or 6 give nullopt, so nothing is ticked.
std::optional<int> boxForAnswer(int answer)
{
    if (answer < 1 || answer > kAnswerBoxes)
        return std::nullopt;
    return kAnswerBoxes - answer;
}

SaveOutcome SaveEntry(const QSqlDatabase& attendance, const EntryForm& form)
{
    // The date is checked first, so a bad date stores nothing whatever the other boxes hold.
    const std::optional<QString> day = platform::values::normalizeShortDate(form.dateText.trimmed());
    if (!day)
        return SaveOutcome::BadDate;
    const QString setText = form.questionSetText.trimmed();
    // Title and note are tested untrimmed, so a note of only spaces is still saved.
    if (setText.isEmpty() && form.title.isEmpty() && form.note.isEmpty())
        return SaveOutcome::NothingToSave;

    std::optional<int> questionSet;
    bool setUnreadable = false;
    // An empty box and "0" both mean no set, and a_kbn and a1..a5 are left untouched. Text that is
    // not a whole number, such as "2.5", sets setUnreadable, but the title and note are still
    // written.
    if (!setText.isEmpty() && setText != QLatin1String("0")) {
        questionSet = platform::values::toWholeNumber(setText);
        setUnreadable = !questionSet.has_value();
    }

    // The existence check, the insert and the updates share one transaction, committed only at the
    // end.
    platform::SqlTransaction transaction(attendance);
    const bool exists = platform::scalarSql(attendance,
                                            QStringLiteral("SELECT 1 FROM 分析データ_MSG WHERE Gno = ? AND ymd = ?"),
                                            {form.studentNo, *day})
                            .isValid();
    // Inserting only the keys first lets one UPDATE serve both a new row and an existing one.
    if (!exists)
        platform::runSql(attendance, QStringLiteral("INSERT INTO 分析データ_MSG (Gno, ymd) VALUES (?, ?)"),
                         {form.studentNo, *day});
    platform::runSql(attendance, QStringLiteral("UPDATE 分析データ_MSG SET msg = ?, taitol = ? WHERE Gno = ? AND ymd = ?"),
                     {textValue(form.note), textValue(form.title), form.studentNo, *day});
    // Answers come from the ticks, so an unticked question stores 0 over any earlier answer.
    if (questionSet) {
        QVariantList values{*questionSet};
        for (int q = 0; q < kQuestions; ++q)
            values << answerFromTicks(form.ticks[static_cast<size_t>(q)]);
        values << form.studentNo << *day;
        platform::runSql(attendance,
                         QStringLiteral("UPDATE 分析データ_MSG SET a_kbn = ?, a1 = ?, a2 = ?, a3 = ?, a4 = ?, a5 = ?"
                                        " WHERE Gno = ? AND ymd = ?"),
                         values);
    }
    transaction.commit();
    // The unreadable-set outcome is returned only after the title and note are committed.
    return setUnreadable ? SaveOutcome::SavedWithoutQuestionSet : SaveOutcome::Saved;
}

} // namespace recordcard

#include "LessonStatistics.h"

#include "StatisticsRules.h"
#include "common/Judgement.h"
#include "platform/NativeStatements.h"
#include "platform/Values.h"

#include <algorithm>
#include <array>
#include <limits>

namespace common::stats {

namespace {

using platform::values::compareText;

// How many numbers go into one "IN (…)" list.
constexpr int kNamesPerRead = 400;


// "value + delta" as the engines compute COALESCE(value, 0) + delta.
QVariant plus(const QVariant& value, qint64 delta)
{
    if (value.isNull() || !value.isValid())
        return QVariant(static_cast<qlonglong>(delta));
    if (value.typeId() == QMetaType::Double)
        return QVariant(value.toDouble() + static_cast<double>(delta));
    return QVariant(value.toLongLong() + delta);
}

QStringList windowColumns()
{
    return QStringList{QStringLiteral("gno"), QStringLiteral("kamoku"), QStringLiteral("Symd")} + dayColumns()
           + QStringList{QStringLiteral("SGsur"), QStringLiteral("renzoku")};
}

QStringList subjectWindowColumns()
{
    return QStringList{QStringLiteral("Jkamoku"), QStringLiteral("Symd")} + dayColumns() + QStringList{QStringLiteral("SGsur")};
}

QStringList tallyColumns()
{
    return QStringList{QStringLiteral("kamoku"), QStringLiteral("kbn"), QStringLiteral("Gno")} + slotColumns()
           + periodColumns() + QStringList{QStringLiteral("jcnt"), QStringLiteral("scnt")};
}

} // namespace

LessonStatistics::LessonStatistics(QSqlDatabase attendance, const QString& subject, const QString& date,
                                   int period, const QStringList& judged, const QStringList& alsoRead)
    : m_db(std::move(attendance)), m_subject(subject), m_period(period),
      m_subjects(kSubjectWindowTable, subjectWindowColumns(), {QStringLiteral("Jkamoku")}),
      m_windows(kStudentWindowTable, windowColumns(), {QStringLiteral("gno"), QStringLiteral("kamoku")}),
      m_tallies(kLessonTallyTable, tallyColumns(), {QStringLiteral("kamoku"), QStringLiteral("kbn"), QStringLiteral("Gno")})
{
    m_subjectSymd = m_subjects.column(QStringLiteral("Symd"));
    m_subjectS1 = m_subjects.column(dayColumn(1));
    m_symd = m_windows.column(QStringLiteral("Symd"));
    m_s1 = m_windows.column(dayColumn(1));
    m_rate = m_windows.column(QStringLiteral("SGsur"));
    m_run = m_windows.column(QStringLiteral("renzoku"));
    m_kbn = m_tallies.column(QStringLiteral("kbn"));
    m_shuseki1 = m_tallies.column(slotColumn(1));
    m_jigen1 = m_tallies.column(periodColumn(1));
    m_jcnt = m_tallies.column(QStringLiteral("jcnt"));
    m_scnt = m_tallies.column(QStringLiteral("scnt"));

    // The window as the first student's update finds it (and leaves it for every student after him).
    if (!judged.isEmpty()) {
        const QDate lessonDate = lessonDateOf(date);
        m_dateText = platform::values::toShortDate(lessonDate);
        const QDate today = platform::Clock::today();
        if (isInTodaysWindow(lessonDate, today)) {
            const WindowPlacement placement = placeOnWindow(readStoredWindowStart(m_db, m_subject), lessonDate, today);
            m_startValue = placement.startValue;
            m_day = placement.day;
            m_dayWindow = placement.hasDay;
            if (m_dayWindow && placement.shift > 0)
                shiftWindowRows(m_db, placement.shift, m_startValue);
        }
    }

    m_subjects.load(m_db, QStringLiteral("Jkamoku = ?"), {m_subject});
    loadTallies();
    QStringList students = judged;
    for (const QString& student : alsoRead)
        if (!student.isNull())
            students << student;
    students.removeDuplicates();
    loadStudentRows(students);

    const auto lists = std::count_if(m_tallies.rows().begin(), m_tallies.rows().end(),
                                     [this](const Row& row) { return cellValue(row.values[m_kbn]) == 0; });
    if (m_subjects.hasAmbiguousKeys() || m_windows.hasAmbiguousKeys() || m_tallies.hasAmbiguousKeys() || lists > 1)
        m_needsRowByRow = true;
}

void LessonStatistics::loadTallies()
{
    // The lesson list whole: where the lesson goes in it decides which columns the lesson can change.
    const int lessonList = static_cast<int>(TallyKind::LessonList);
    m_tallies.load(m_db, QStringLiteral("kamoku = ? AND kbn = ?"), {m_subject, lessonList});
    std::vector<int> only;
    if (!m_dateText.isNull()) {
        const Row* list = listRow();
        const LessonPlacement placement = placeLesson(
            [&](int i) { return list ? list->values[m_shuseki1 + i - 1] : QVariant(); },
            [&](int i) { return list ? list->values[m_jigen1 + i - 1] : QVariant(); }, lessonKey(m_dateText, m_period));
        // A lesson appended to the list or listed already changes one slot of the other rows and their
        // counts; one inserted moves every slot, and needs the rows whole.
        if (placement.place != LessonPlace::Inserted) {
            only = {m_kbn, m_jcnt, m_scnt};
            if (placement.slot > 0) {
                only.push_back(m_shuseki1 + placement.slot - 1);
                only.push_back(m_jigen1 + placement.slot - 1);
            }
            m_loadedSlot = placement.slot;
        }
    }
    m_tallies.load(m_db, QStringLiteral("kamoku = ? AND (kbn <> ? OR kbn IS NULL)"), {m_subject, lessonList}, only);
    // A row the engine did not take for the list but the rules do is read whole as well.
    for (const Row& row : m_tallies.rows())
        if (row.partial && cellValue(row.values[m_kbn]) == lessonList) {
            m_tallies.complete(m_db);
            break;
        }
}

void LessonStatistics::loadStudentRows(const QStringList& students)
{
    // Summary rows whose every day counts (absences and attendances for the rate, the day status for the
    // run) are read whole; of the others (his subject row, the late and early-leave counts) the lesson
    // changes one day: those are read with that day, and the rest only if something turns out to need it.
    const QString full = QStringLiteral("kamoku IN (?, ?, ?)");
    const QVariantList fullCodes{summarySubject(SummaryRow::AbsenceCount), summarySubject(SummaryRow::AttendanceCount),
                                 summarySubject(SummaryRow::DaySummary)};
    std::vector<int> only{m_symd, m_s1 + kStatusWindowDays - 1};
    if (m_dayWindow)
        only.push_back(m_s1 + m_day - 1);
    for (qsizetype from = 0; from < students.size(); from += kNamesPerRead) {
        const QStringList part = students.mid(from, kNamesPerRead);
        const std::size_t before = m_windows.rows().size();
        QVariantList values = fullCodes;
        QString ofStudents = platform::textInList(m_db, QStringLiteral("gno"), part, values);
        m_windows.load(m_db, QStringLiteral("%1 AND %2").arg(full, ofStudents), values);
        values = QVariantList{m_subject, kSummarySubjects.front(), kSummarySubjects.back()} + fullCodes;
        ofStudents = platform::textInList(m_db, QStringLiteral("gno"), part, values);
        m_windows.load(m_db,
                       QStringLiteral("(kamoku = ? OR (kamoku >= ? AND kamoku <= ?)) AND NOT (%1) AND %2")
                           .arg(full, ofStudents),
                       values, only);
        for (std::size_t i = before; i < m_windows.rows().size(); ++i) {
            const Row& row = m_windows.rows()[i];
            const QString kamoku = row.values[1].toString();
            if (!isSubjectRow(kamoku))
                m_summaryRows[row.values[0].toString()].push_back(i);
        }
    }
}

LoadedRows::Row* LessonStatistics::listRow()
{
    for (Row& row : m_tallies.rows())
        if (cellValue(row.values[m_kbn]) == static_cast<int>(TallyKind::LessonList))
            return &row;
    return nullptr;
}

DayCells LessonStatistics::cellsOf(const Row& row, int firstDay) const
{
    DayCells cells;
    for (int i = 0; i < kStatusWindowDays; ++i)
        cells[i] = cellValue(row.values[firstDay + i]);
    return cells;
}

bool LessonStatistics::apply(const QString& studentNo, const QVariant& judgement)
{
    if (m_needsRowByRow)
        return false;
    const std::optional<int> code = judgementCode(judgement);
    if (!applyDayWindow(studentNo, code)) {
        m_needsRowByRow = true;
        return false;
    }
    applyTally(studentNo, code);
    return true;
}

bool LessonStatistics::applyDayWindow(const QString& studentNo, std::optional<int> judgement)
{
    if (!m_dayWindow)
        return true; // tallies only
    const int n = m_day;

    // His summary rows must be the six codes, once each: anything else stops the row-by-row update
    // with "error 0001".
    std::vector<std::size_t>& summary = m_summaryRows[studentNo];
    std::array<Row*, kSummaryRowCount> rows{};
    for (std::size_t position : summary) {
        Row& row = m_windows.rows()[position];
        const QString kamoku = row.values[1].toString();
        const auto index = summaryIndexOf(kamoku);
        if (!index || *index < 0 || *index >= kSummaryRowCount || kamoku != kSummarySubjects[*index] || rows[*index])
            return false;
        rows[*index] = &row;
    }
    const bool hadSummaryRows = !summary.empty();

    // The subject had a lesson on the day.
    Row* subjectRow = m_subjects.find({m_subject});
    const DayCells subjectCells = subjectRow ? cellsOf(*subjectRow, m_subjectS1) : DayCells{};
    if (!subjectRow) {
        Row& added = m_subjects.add({m_subject});
        LoadedRows::set(added, m_subjectSymd, m_startValue);
        LoadedRows::set(added, m_subjectS1 + n - 1, 1);
    } else if (subjectCells[n - 1] != 1) {
        LoadedRows::set(*subjectRow, m_subjectS1 + n - 1, 1);
    }

    // The student's subject cell.
    const int cellN = m_s1 + n - 1;
    Row* own = m_windows.find({studentNo, m_subject});
    const int old = own ? cellValue(own->values[cellN]).value_or(kNoCode) : kNoCode;
    const int now = judgement.value_or(kNoCode);
    if (!own) {
        own = &m_windows.add({studentNo, m_subject});
        LoadedRows::set(*own, m_symd, m_startValue);
        LoadedRows::set(*own, cellN, codeOrNull(now));
    } else if (old != now) {
        LoadedRows::set(*own, cellN, codeOrNull(now));
    }

    // The day's counts as his summary rows hold them.
    DayCounts counts{};
    for (int t = 0; t < kSummaryRowCount; ++t)
        if (rows[t])
            counts[t] = cellValue(rows[t]->values[cellN]).value_or(0);
    moveJudgement(counts, old, now, hadSummaryRows);

    // New to the summary rows and judged on day 30: a lesson of his subject on day 31 is his absence.
    std::vector<int> filledDays;
    if (mayFillAbsences(n, rows[0] != nullptr)) {
        if (own->partial)
            m_windows.complete(m_db);
        filledDays = absenceFillDays(n, false, subjectCells, cellsOf(*own, m_s1));
        for (int day : filledDays)
            LoadedRows::set(*own, m_s1 + day - 1, 0);
    }

    // Every student has all six summary rows.
    for (int t = 0; t < kSummaryRowCount; ++t) {
        if (rows[t])
            continue;
        Row& added = m_windows.add({studentNo, kSummarySubjects[t]});
        LoadedRows::set(added, m_symd, m_startValue);
        if (const std::optional<int> filled = filledSummaryCell(t))
            for (int day : filledDays)
                LoadedRows::set(added, m_s1 + day - 1, *filled);
        summary.push_back(m_windows.rows().size() - 1);
        rows[t] = &added;
    }

    // The day into rows "99990" .. "99995"; the rate and the run on "99995".
    for (int t = 0; t < kSummaryRowCount; ++t) {
        Row& row = *rows[t];
        if (t < static_cast<int>(SummaryRow::DaySummary)) {
            const std::optional<int> value = summaryCountCell(counts[t]);
            if (cellValue(row.values[cellN]) != value)
                LoadedRows::set(row, cellN, numberOrNull(value));
        } else {
            LoadedRows::set(row, cellN, numberOrNull(daySummaryCell(counts[0], counts[1])));
            LoadedRows::set(row, m_run, trailingDaysWithoutAttendance(cellsOf(row, m_s1)));
            const int absence = static_cast<int>(SummaryRow::AbsenceCount);
            const int attendance = static_cast<int>(SummaryRow::AttendanceCount);
            if (const auto rate = summaryRateText(cellsOf(*rows[absence], m_s1), cellsOf(*rows[attendance], m_s1)))
                LoadedRows::set(row, m_rate, *rate);
        }
    }
    return true;
}

void LessonStatistics::applyTally(const QString& studentNo, std::optional<int> judgement)
{
    const int lessonList = static_cast<int>(TallyKind::LessonList);
    const int studentTally = static_cast<int>(TallyKind::StudentTally);
    const QString key = lessonKey(m_dateText, m_period);

    Row* list = listRow();
    if (!m_placement) {
        // Worked out again only when the list has changed: a listed lesson leaves it as it is.
        Placement found;
        const auto date = [this, list](int i) { return list ? list->values[m_shuseki1 + i - 1] : QVariant(); };
        const auto period = [this, list](int i) { return list ? list->values[m_jigen1 + i - 1] : QVariant(); };
        while (found.listedBefore < kMaxLessonsPerSubject && isFilledSlot(date(found.listedBefore + 1)))
            ++found.listedBefore;
        found.placement = placeLesson(date, period, key);
        m_placement = found;
    }
    if (!list) {
        list = &m_tallies.add({m_subject, lessonList, QString(QLatin1String(""))});
        LoadedRows::set(*list, m_jcnt, 0);
        LoadedRows::set(*list, m_scnt, 0);
    }
    const int listedBefore = m_placement->listedBefore;
    const LessonPlacement placement = m_placement->placement;
    const int slot = placement.slot;
    if (slot == 0)
        return;
    if (slot != m_loadedSlot)
        m_tallies.complete(m_db);
    const int slotK = m_shuseki1 + slot - 1;
    const auto isStudentTally = [this, studentTally](const Row& row) {
        return cellValue(row.values[m_kbn]) == studentTally;
    };
    if (placement.place != LessonPlace::Listed) {
        m_placement.reset();
        list = listRow(); // the rows read whole may have come after it
    }

    if (placement.place == LessonPlace::Inserted) {
        m_tallies.complete(m_db);
        // Every row of the subject moves up one slot from the lesson's slot on.
        for (Row& row : m_tallies.rows()) {
            const std::vector<QVariant> old(row.values.begin(), row.values.end());
            LoadedRows::set(row, slotK, QString(QLatin1String("")));
            LoadedRows::set(row, m_jigen1 + slot - 1, 0);
            for (int i = slot; i < kMaxLessonsPerSubject; ++i) {
                LoadedRows::set(row, m_shuseki1 + i, old[m_shuseki1 + i - 1]);
                LoadedRows::set(row, m_jigen1 + i, old[m_jigen1 + i - 1]);
            }
            LoadedRows::set(row, m_jcnt, plus(old[m_jcnt], 1));
        }
    }
    if (placement.place != LessonPlace::Listed) {
        LoadedRows::set(*list, slotK, m_dateText);
        LoadedRows::set(*list, m_jigen1 + slot - 1, m_period);
    }
    if (placement.place == LessonPlace::Appended) {
        // Every student's count of lessons goes up by one. Every tally row of the subject is loaded, so
        // the count goes into the row written anyway for the student's slot: one new version of the row
        // where a separate statement for the subject would make two.
        for (Row& row : m_tallies.rows())
            if (isStudentTally(row))
                LoadedRows::set(row, m_jcnt, plus(row.values[m_jcnt], 1));
    }
    const int listedLessons = listedBefore + (placement.place == LessonPlace::Listed ? 0 : 1);

    // The student's slot and his count of lessons attended.
    const QString newCode = judgement ? QString::number(*judgement) : QString(QLatin1String(""));
    Row* tally = m_tallies.find({m_subject, studentTally, studentNo});
    if (!tally) {
        Row& added = m_tallies.add({m_subject, studentTally, studentNo});
        LoadedRows::set(added, slotK, newCode);
        LoadedRows::set(added, m_jcnt, listedLessons);
        LoadedRows::set(added, m_scnt, isAttendedCode(newCode) ? 1 : 0);
    } else {
        const int delta = (isAttendedCode(newCode) ? 1 : 0) - (isAttendedCode(tally->values[slotK]) ? 1 : 0);
        LoadedRows::set(*tally, slotK, newCode);
        LoadedRows::set(*tally, m_scnt, plus(tally->values[m_scnt], delta));
    }

    // A lesson that no student keeps a judgement for leaves the list.
    if (isFilledSlot(newCode))
        return;
    for (const Row& row : m_tallies.rows())
        if (isStudentTally(row) && isFilledSlot(row.values[slotK]))
            return;
    m_tallies.complete(m_db);
    m_placement.reset();
    for (Row& row : m_tallies.rows()) {
        const std::vector<QVariant> old(row.values.begin(), row.values.end());
        for (int i = slot; i < kMaxLessonsPerSubject; ++i) {
            LoadedRows::set(row, m_shuseki1 + i - 1, old[m_shuseki1 + i]);
            LoadedRows::set(row, m_jigen1 + i - 1, old[m_jigen1 + i]);
        }
        LoadedRows::set(row, m_shuseki1 + kMaxLessonsPerSubject - 1, QString(QLatin1String("")));
        LoadedRows::set(row, m_jigen1 + kMaxLessonsPerSubject - 1, 0);
        if (isStudentTally(row))
            LoadedRows::set(row, m_jcnt, plus(old[m_jcnt], -1));
    }
}

void LessonStatistics::write()
{
    m_subjects.write(m_db);
    m_windows.write(m_db);
    m_tallies.write(m_db);
}

} // namespace common::stats

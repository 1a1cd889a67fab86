#pragma once
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>
#include <vector>

// The counselling entries of 分析データ_MSG (one per student and day) and the question sets of 分析質問ファイル.
namespace recordcard {

constexpr int kQuestions = 5;
// Answer boxes of one question: member i stands for the answer 5 − i (非常良い .. 悪い).
constexpr int kAnswerBoxes = 5;
using Answers = std::array<int, kQuestions>; // a1 .. a5; 0 unanswered
using AnswerTicks = std::array<std::array<bool, kAnswerBoxes>, kQuestions>;
using QuestionTexts = std::array<QString, kQuestions>;

// One line of the history grid.
struct HistoryRow {
    QString date;            // ymd as stored
    QString content;         // the title's first 20 characters, else the whole note
    int questionSet = 0;     // a_kbn; 0 (or Null) means none, and the answers are not shown
    Answers answers{};
};
// The student's entries, oldest first (ymd compared as text).
std::vector<HistoryRow> LoadEntryHistory(const QSqlDatabase& attendance, const QString& studentNo);

struct CounselEntry {
    QString date;  // ymd
    QString title; // taitol
    QString note;  // msg
    int questionSet = 0;
    Answers answers{};
};
// The student's entry of the day; the date may be "yy/mm/dd" or "yyyy/mm/dd". nullopt when the date is
// empty or unreadable, or the day has no entry.
std::optional<CounselEntry> LoadEntry(const QSqlDatabase& attendance, const QString& studentNo,
                                      const QString& dateText);

// The five question texts of a set (empty where a text is missing); nullopt when the set does not exist.
std::optional<QuestionTexts> LoadQuestionSet(const QSqlDatabase& master, int setNumber);

// The answer the ticked boxes of one question give: the last ticked box in member order, so the lowest
// value wins when several are ticked; 0 when none is.
int answerFromTicks(const std::array<bool, kAnswerBoxes>& ticked);
// The box member that shows an answer; nullopt for 0 or anything outside 1..5.
std::optional<int> boxForAnswer(int answer);

// What the card shows when it closes.
struct EntryForm {
    QString studentNo;       // fc_Gno
    QString dateText;        // fc_ymd
    QString title;           // fc_taitol
    QString note;            // fc_msg
    QString questionSetText; // fc_akbn
    AnswerTicks ticks{};
};

enum class SaveOutcome {
    Saved,
    SavedWithoutQuestionSet, // the question set box held no whole number: title and note stored, set left alone
    BadDate,                 // the date box held no date: nothing stored
    NothingToSave            // question set, title and note all empty: nothing stored
};
// Stores the entry under the student number and the day in "yy/mm/dd", adding the row when missing. The
// question set and answers are written only when the set box holds a number other than 0.
SaveOutcome SaveEntry(const QSqlDatabase& attendance, const EntryForm& form);

} // namespace recordcard

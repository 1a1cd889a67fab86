#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// The subject master Subjlist: one row per subject, keyed by its code.
namespace subjlist {

inline const QString kSubjectMissingMessage = QStringLiteral("error 00001");
inline const QString kMinimumAbovePlannedMessage = QStringLiteral("最低出席回数がちがいます");
// A planned or minimum number with too many digits for its column (platform::values::isNumberBeyondRange):
// the editor's message, and the reason of the subject import's refusal after the line.
inline const QString kPlannedBeyondRangeMessage = QStringLiteral("授業回数の桁数が多すぎます");
inline const QString kMinimumBeyondRangeMessage = QStringLiteral("最低出席回数の桁数が多すぎます");
inline const QString kSavedMessage = QStringLiteral("更新しました");
inline const QString kDeleteQuestion = QStringLiteral("本当に削除しますか");
inline const QString kDeletedMessage = QStringLiteral("削除しました");

struct SubjectRow {
    QString code;      // KMNO
    QVariant name;     // KMNA; null when it has no value
    QVariant planned;  // KMtani; null when it has no value
    QVariant minimum;  // KMsaitei; null when it has no value
};

// Every subject, ordered by code (byte-wise).
std::vector<SubjectRow> listSubjects(const QSqlDatabase& master);
std::optional<SubjectRow> findSubject(const QSqlDatabase& master, const QString& code);

// A number column as the editor shows it: "0" when it has no value, whole numbers without a fraction.
QString numberText(const QVariant& value);
// The number a text begins with (blanks before it allowed); 0 when it begins with none.
double leadingNumber(const QString& text);

// The four boxes of the editor, as typed.
struct SubjectFields {
    QString code;
    QString name;
    QString planned;
    QString minimum;
};

enum class SaveEnd {
    PlannedBeyondRange,  // told; nothing stored
    MinimumBeyondRange,  // told; nothing stored
    MinimumAbovePlanned, // told; nothing stored
    Stored,
};

// SaveSubject: adds the subject or changes the one with that code. A number box that does not read as a
// number stores 0. Refused with a message, before anything is stored: a box that reads as a number with too
// many digits for its column (which would be stored as infinity), the planned box first; a minimum above the
// planned number.
SaveEnd SaveSubject(const QSqlDatabase& master, const SubjectFields& fields);

// DeleteSubject: removes only the subject row; registrations, timetable and attendance naming it stay.
void DeleteSubject(const QSqlDatabase& master, const QString& code);

} // namespace subjlist

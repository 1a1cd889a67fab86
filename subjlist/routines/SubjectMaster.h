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
    MinimumAbovePlanned, // told; nothing stored
    Stored,
};

// SaveSubject: adds the subject or changes the one with that code. A number box that does not read as a
// number stores 0. A minimum above the planned number is refused with a message.
SaveEnd SaveSubject(const QSqlDatabase& master, const SubjectFields& fields);

// DeleteSubject: removes only the subject row; registrations, timetable and attendance naming it stay.
void DeleteSubject(const QSqlDatabase& master, const QString& code);

} // namespace subjlist

#pragma once
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

// The range of student numbers that tagwriter and cardprint take in their boxes FGno and TGno: the look-up
// on Enter, its defaults for an empty box, and the students of a range.
namespace common {

inline const QString kFirstStudentNo = QStringLiteral("0000000000");
inline const QString kLastStudentNo = QStringLiteral("9999999999");
inline const QString kFirstStudentLabel = QStringLiteral("最初");
inline const QString kLastStudentLabel = QStringLiteral("最後");
inline const QString kRangeOrderMessage = QStringLiteral("自学籍番号より大きい番号をいれてください");

struct StudentEntry {
    QString gno;
    QString name; // Gname; "" when Null
};

// The 学生マスター row of this number; nothing when there is none. Throws Failure on a database error.
std::optional<StudentEntry> FindStudent(const QSqlDatabase& master, const QString& gno);

enum class RangeBox { First, Last }; // FGno, TGno

// What Enter in FGno or TGno leaves behind: the box's text, the name label beside it, where the focus goes,
// and a message to show first (empty for none).
struct RangeBoxOutcome {
    QString boxText;
    QString nameText;
    RangeBox focus = RangeBox::First;
    QString message;
};

RangeBoxOutcome LookUpFirstBox(const QSqlDatabase& master, const QString& text);
// firstText: what FGno holds now, compared with the found number as text.
RangeBoxOutcome LookUpLastBox(const QSqlDatabase& master, const QString& firstText, const QString& text);

// Every student whose number lies from first to last (as text, both ends included), by number.
std::vector<StudentEntry> StudentsInRange(const QSqlDatabase& master, const QString& first, const QString& last);

} // namespace common

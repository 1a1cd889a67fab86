/*
 * Reads and writes the student master 学生マスター and the spare-field caption in 期 on the master
 * database, and drops registrations in 履修データ on the attendance database. Each routine that refuses
 * tells the user through platform::showMessage and reports it to the caller as nullopt, false or a
 * SaveEnd value. SaveStudent and DeleteStudent write the master first and then call
 * dropTeacherRegistrations, so both paths share the same teacher rule.
 */
#include "StudentMaster.h"
#include "common/Judgement.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "common/schema/Names.h"

namespace pupilload {

namespace {

// Counts rows instead of trusting the UPDATE, which would change nothing without a row and give no
// sign of it.
bool settingsRowExists(const QSqlDatabase& master)
{
    return platform::scalarSql(master, QStringLiteral("SELECT COUNT(*) FROM 期")).toInt() > 0;
}

// An empty box writes empty text, never Null.
QVariant text(const QString& value)
{
    // isNull is tested, not isEmpty: an empty non-null string passes through unchanged, which
    // binds the same empty text.
    return value.isNull() ? QStringLiteral("") : value;
}

void dropTeacherRegistrations(const common::AppContext& context, const StudentRecord& student)
{
    // Registrations are dropped by number only when common::isTeacherGrade accepts the grade; for
    // any other grade 履修データ is left untouched.
    if (common::isTeacherGrade(student.gakunen))
        platform::runSql(context.attendance, QStringLiteral("DELETE FROM 履修データ WHERE Gno = ?"), {text(student.gno)});
}

} // namespace

std::optional<QString> readSpareFieldCaption(const QSqlDatabase& master)
{
    // Only the first row returned is read; any further rows in 期 are ignored.
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT yobin FROM 期"));
    if (!query.next()) {
        platform::showMessage(kNoSettingsMessage);
        return std::nullopt;
    }
    const QString caption = platform::fieldText(query, common::col::yobin);
    // A stored empty caption falls back to kDefaultSpareCaption, so the editor never shows a blank
    // label.
    return caption.isEmpty() ? kDefaultSpareCaption : caption;
}

bool StoreSpareFieldCaption(const QSqlDatabase& master, const QString& text)
{
    if (!settingsRowExists(master)) {
        platform::showMessage(kNoSettingsForCaptionMessage);
        return false;
    }
    // The UPDATE has no WHERE, so yobin is written on every row of 期; a null text is stored as
    // empty text.
    platform::runSql(master, QStringLiteral("UPDATE 期 SET yobin = ?"), {text.isNull() ? QStringLiteral("") : text});
    return true;
}

std::vector<StudentListRow> listStudents(const QSqlDatabase& master)
{
    std::vector<StudentListRow> rows;
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT Gno, gname, mailadd FROM 学生マスター ORDER BY Gno"));
    while (query.next())
        rows.push_back({platform::fieldText(query, common::col::Gno), platform::fieldText(query, common::col::gname),
                        platform::fieldText(query, common::col::mailadd)});
    return rows;
}

std::optional<StudentRecord> LoadStudent(const QSqlDatabase& master, const QString& gno)
{
    QSqlQuery query = platform::runSql(
        master,
        QStringLiteral("SELECT Gno, gname, gkna, yobi1, mailadd, mailaddo1, mailaddo2, gakunen, gakubucd, gakkacd "
                       "FROM 学生マスター WHERE Gno = ?"),
        {gno});
    if (!query.next()) {
        platform::showMessage(kStudentGoneMessage);
        return std::nullopt;
    }
    // This lambda hides the file's text() helper inside LoadStudent; it reads each column by name
    // and converts nothing.
    const auto text = [&](const char* column) { return platform::fieldText(query, QString::fromLatin1(column)); };
    return StudentRecord{text("Gno"),       text("gname"),     text("gkna"),    text("yobi1"),
                         text("mailadd"),   text("mailaddo1"), text("mailaddo2"), text("gakunen"),
                         text("gakubucd"),  text("gakkacd")};
}

SaveEnd SaveStudent(const common::AppContext& context, const StudentRecord& student, bool newEntryMode)
{
    if (student.gno.isEmpty()) {
        platform::showMessage(kNoNumberMessage);
        return SaveEnd::NoNumber;
    }
    const bool stored =
        platform::scalarSql(context.master, QStringLiteral("SELECT COUNT(*) FROM 学生マスター WHERE Gno = ?"), {student.gno})
            .toInt() > 0;
    // Only new-entry mode refuses a stored number; in edit mode the same number goes on to the
    // UPDATE.
    if (stored && newEntryMode) {
        platform::showMessage(kNumberTakenMessage);
        return SaveEnd::NumberTaken;
    }
    QVariantList columns;
    // The nine non-key columns follow the placeholder order of both statements: the UPDATE appends
    // gno for its WHERE, while the INSERT puts gno in front for its first placeholder.
    for (const QString* value : {&student.gname, &student.gkna, &student.yobi1, &student.mailadd, &student.mailaddo1,
                                 &student.mailaddo2, &student.gakunen, &student.gakubucd, &student.gakkacd})
        columns << text(*value);
    if (stored) {
        platform::runSql(context.master,
                         QStringLiteral("UPDATE 学生マスター SET gname = ?, gkna = ?, yobi1 = ?, mailadd = ?, mailaddo1 = ?, "
                                        "mailaddo2 = ?, gakunen = ?, gakubucd = ?, gakkacd = ? WHERE Gno = ?"),
                         columns + QVariantList{student.gno});
    } else {
        platform::runSql(context.master,
                         QStringLiteral("INSERT INTO 学生マスター (Gno, gname, gkna, yobi1, mailadd, mailaddo1, mailaddo2, "
                                        "gakunen, gakubucd, gakkacd) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         QVariantList{student.gno} + columns);
    }
    // Runs after either the INSERT or the UPDATE, so setting a teacher's grade on an existing
    // student also clears that number's registrations.
    dropTeacherRegistrations(context, student);
    return SaveEnd::Saved;
}

bool DeleteStudent(const common::AppContext& context, const QString& gno, const QString& gakunen)
{
    // Anything but Yes returns false with nothing written.
    if (!platform::askYesDefaultNo(kDeleteQuestion))
        return false;
    platform::runSql(context.master, QStringLiteral("DELETE FROM 学生マスター WHERE Gno = ?"), {text(gno)});
    // Only gno and gakunen are filled because dropTeacherRegistrations reads nothing else; the
    // grade is the one passed in, not re-read from the row just deleted.
    StudentRecord student;
    student.gno = gno;
    student.gakunen = gakunen;
    dropTeacherRegistrations(context, student);
    return true;
}

} // namespace pupilload

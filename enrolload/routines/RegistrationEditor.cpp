/*
 * Database steps behind enrolment editing for one subject: checking that the subject exists in
 * Subjlist, listing its 履修データ rows with names taken from 学生マスター, adding a student, switching a
 * registration off and on, and storing a score. Each step that refuses tells the user with a
 * message and tells the caller which case ended it through a bool or an enum. A score is a double
 * column that may be null; scoreText turns it into the text shown.
 */
#include "RegistrationEditor.h"
#include "common/StudentNames.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Values.h"
#include "common/schema/Names.h"
#include <QHash>

namespace enrolload {

// True when at least one Subjlist row has this KMNO; otherwise the message is shown and false is
// returned.
bool ChooseSubject(const QSqlDatabase& master, const QString& subject)
{
    if (platform::scalarSql(master, QStringLiteral("SELECT COUNT(*) FROM Subjlist WHERE KMNO = ?"), {subject}).toInt() > 0)
        return true;
    platform::showMessage(kNoSubjectRowMessage);
    return false;
}

// A null gives empty text and a number is written by QString::number, so 80.0 shows as "80" and
// 72.5 as "72.5". A value that does not read as a number keeps its stored text.
QString scoreText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? QString::number(number) : value.toString();
}

// Rows come in Gno order; a Gno missing from 学生マスター gets kMissingName.
std::vector<RegistrationListRow> listRegistrations(const common::AppContext& context, const QString& subject)
{
    // The names of the subject's students in one read of the master, not one look-up per row.
    QHash<QString, QString> names;
    {
        // The block ends the master query before the attendance query is run.
        QSqlQuery query = platform::runSql(context.master, QStringLiteral("SELECT Gno, gname FROM 学生マスター"));
        while (query.next())
            names.insert(query.value(0).toString(), platform::fieldText(query, common::col::gname));
    }
    std::vector<RegistrationListRow> rows;
    QSqlQuery query = platform::runSql(
        context.attendance, QStringLiteral("SELECT Gno, seiseki FROM 履修データ WHERE Kamoku = ? ORDER BY Gno"), {subject});
    while (query.next()) {
        const QString gno = platform::fieldText(query, common::col::Gno);
        const auto name = names.constFind(gno);
        rows.push_back({gno, name == names.constEnd() ? kMissingName : name.value(),
                        scoreText(platform::field(query, common::col::seiseki))});
    }
    return rows;
}

// name is changed only when the number is checked against the master: cleared for an unknown
// student and set when one is found. For a missing subject or number, it is left as it was.
StudentCheck ShowStudentName(const QSqlDatabase& master, const QString& subject, const QString& gno, QString& name)
{
    if (subject.isEmpty()) {
        platform::showMessage(kNoSubjectMessage);
        return StudentCheck::NoSubject;
    }
    if (gno.isEmpty()) {
        platform::showMessage(kNoNumberMessage);
        return StudentCheck::NoNumber;
    }
    const std::optional<QString> found = common::findStudentName(master, gno);
    if (!found) {
        name.clear();
        platform::showMessage(kUnknownStudentMessage);
        return StudentCheck::NoStudent;
    }
    name = *found;
    return StudentCheck::Found;
}

// Runs the same checks and messages as ShowStudentName, then refuses a duplicate of the same Gno
// and subject. The new row gets only Gno and Kamoku, so seiseki is left to the table.
AddEnd AddRegistration(const common::AppContext& context, const QString& subject, const QString& gno, QString& name)
{
    switch (ShowStudentName(context.master, subject, gno, name)) {
    case StudentCheck::NoSubject: return AddEnd::NoSubject;
    case StudentCheck::NoNumber: return AddEnd::NoNumber;
    case StudentCheck::NoStudent: return AddEnd::NoStudent;
    case StudentCheck::Found: break;
    }
    const int stored = platform::scalarSql(context.attendance,
                                           QStringLiteral("SELECT COUNT(*) FROM 履修データ WHERE Gno = ? AND Kamoku = ?"),
                                           {gno, subject}).toInt();
    if (stored > 0) {
        platform::showMessage(kAlreadyRegisteredMessage);
        return AddEnd::AlreadyRegistered;
    }
    platform::runSql(context.attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)"), {gno, subject});
    return AddEnd::Added;
}

// Returns the new registered state. Removing a registration hands its score back in score, so
// adding it again can restore that score; adding reads the stored score back into score.
bool ToggleRegistration(const QSqlDatabase& attendance, const QString& subject, const QString& gno, bool registered,
                        QVariant& score)
{
    // A null of type double, used where there is no score to store or none was read.
    const QVariant noScore(QMetaType::fromType<double>());
    const auto storedScore = [&] {
        const QVariant value = platform::scalarSql(
            attendance, QStringLiteral("SELECT seiseki FROM 履修データ WHERE Gno = ? AND Kamoku = ?"), {gno, subject});
        // An invalid result is replaced by the typed null.
        return value.isValid() ? value : noScore;
    };
    // The read and the write of each branch go into one transaction, committed only at the end of
    // that branch.
    platform::SqlTransaction transaction(attendance);
    if (registered) {
        score = storedScore();
        platform::runSql(attendance, QStringLiteral("DELETE FROM 履修データ WHERE Gno = ? AND Kamoku = ?"), {gno, subject});
        transaction.commit();
        return false;
    }
    const int stored = platform::scalarSql(attendance, QStringLiteral("SELECT COUNT(*) FROM 履修データ WHERE Gno = ? AND Kamoku = ?"),
                                           {gno, subject}).toInt();
    // An existing row is kept as it stands, so its stored score wins over the one passed in. The
    // score is read back in either case.
    if (stored == 0)
        platform::runSql(attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku, seiseki) VALUES (?, ?, ?)"),
                         {gno, subject, score.isValid() ? score : noScore});
    score = storedScore();
    transaction.commit();
    return true;
}

// Blank text stores a null score; otherwise the text must be a finite number. For example, " 85 "
// stores 85 and hands back "85".
ScoreEnd StoreScore(const QSqlDatabase& attendance, const QString& subject, const QString& gno, const QString& text,
                    QString& score)
{
    QVariant value; // Null: no score
    if (!text.trimmed().isEmpty()) {
        // Too many digits for the score column is no score, as in the import.
        const std::optional<double> number = platform::values::toFiniteNumber(text);
        if (!number) {
            platform::showMessage(kScoreNotNumberMessage);
            return ScoreEnd::NotANumber;
        }
        value = *number;
    } else {
        value = QVariant(QMetaType::fromType<double>());
    }
    QSqlQuery update = platform::runSql(attendance, QStringLiteral("UPDATE 履修データ SET seiseki = ? WHERE Gno = ? AND Kamoku = ?"),
                                        {value, gno, subject});
    // No row changed means this Gno has no registration for the subject, and score is left as it
    // was.
    if (update.numRowsAffected() <= 0) {
        platform::showMessage(kNoRegistrationMessage);
        return ScoreEnd::NoRegistration;
    }
    score = scoreText(value);
    return ScoreEnd::Stored;
}

} // namespace enrolload

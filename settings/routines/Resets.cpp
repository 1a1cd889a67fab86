/*
 * Empties fixed lists of tables for the settings window's two resets, each only after a Yes/No
 * question whose default is No. The data reset clears attendance tables under one transaction on
 * the attendance database. The master reset clears master tables and the registrations table under
 * two transactions opened together. A Failure inside is caught, reported with the matching message
 * and returned as Failed; success shows a done message and returns Done.
 */
#include "Resets.h"
#include "common/ProgramLog.h"
#include "common/schema/Schema.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"

namespace settings {

namespace {

// The table names are fixed texts of the program, never user input.
void ClearTable(const QSqlDatabase& db, const QString& table)
{
    // The name goes through common::schema::sqlName and is joined into the statement text, since a
    // table name cannot be a bound parameter.
    platform::runSql(db, QStringLiteral("DELETE FROM ") + common::schema::sqlName(table));
}

void clearTables(const QSqlDatabase& db, const QStringList& tables)
{
    // Tables are cleared in list order, one DELETE statement each.
    for (const QString& table : tables)
        ClearTable(db, table);
}

} // namespace

const QStringList& dataResetTables()
{
    static const QStringList tables = {QStringLiteral("科目別出欠状況データ"), QStringLiteral("出欠状況データ"),
                                       QStringLiteral("出欠状況科目ファイル"), QStringLiteral("出席データ"),
                                       QStringLiteral("出席データ手動"),       QStringLiteral("出席認証データ")};
    return tables;
}

const QStringList& masterResetTables()
{
    static const QStringList tables = {QStringLiteral("Subjlist"), QStringLiteral("学生マスター"),
                                       QStringLiteral("時間割マスター"), QStringLiteral("Periodlist")};
    return tables;
}

const QStringList& masterResetAttendanceTables()
{
    static const QStringList tables = {QStringLiteral("履修データ")};
    return tables;
}

ResetEnd runDataReset(const common::AppContext& context)
{
    if (!platform::askYesDefaultNo(kDataResetQuestion))
        return ResetEnd::Declined;
    try {
        platform::SqlTransaction transaction(context.attendance);
        clearTables(context.attendance, dataResetTables());
        transaction.commit();
    } catch (const platform::Failure& failure) {
        common::reportFailure(kDataResetFailed + QLatin1Char('\n') + failure.message());
        return ResetEnd::Failed;
    }
    platform::showMessage(kDataResetDone);
    return ResetEnd::Done;
}

ResetEnd runMasterReset(const common::AppContext& context)
{
    if (!platform::askYesDefaultNo(kMasterResetQuestion))
        return ResetEnd::Declined;
    bool masterCommitted = false;
    try {
        // Both databases are emptied before either commits, so a failing statement leaves both as they were.
        platform::SqlTransaction masterWork(context.master);
        platform::SqlTransaction attendanceWork(context.attendance);
        clearTables(context.master, masterResetTables());
        clearTables(context.attendance, masterResetAttendanceTables());
        masterWork.commit();
        // Set only after the master commit, so a failure in the attendance commit gets the
        // registrations-only message while any earlier failure says both are unchanged.
        masterCommitted = true;
        attendanceWork.commit();
    } catch (const platform::Failure& failure) {
        common::reportFailure((masterCommitted ? kRegistrationsResetFailed : kMasterResetFailed) + QLatin1Char('\n')
                              + failure.message());
        return ResetEnd::Failed;
    }
    platform::showMessage(kMasterResetDone);
    return ResetEnd::Done;
}

} // namespace settings

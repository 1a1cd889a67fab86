/*
 * Flattens every table of both databases into one sorted list of lines, one line per row, and
 * compares two such lists line by line, so a test sees which rows only one side holds.
 */
#include "TableDump.h"
#include "platform/Database.h"
#include <QSqlRecord>

namespace {

void dumpDatabase(const QSqlDatabase& db, QStringList& out)
{
    // Tables are taken in name order, and dumpTables sorts the lines again, so the order in which
    // the engine returns rows never matters.
    QStringList tables = db.tables();
    tables.sort();
    for (const QString& table : tables) {
        QSqlQuery query = platform::runSql(db, QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        // Asked once: Qt's PostgreSQL driver makes the whole record afresh for every call.
        const int columns = query.record().count();
        while (query.next()) {
            QStringList cells{table};
            for (int i = 0; i < columns; ++i)
                cells << (query.value(i).isNull() ? QStringLiteral("<null>") : query.value(i).toString());
            out << cells.join(u'|');
        }
    }
}

} // namespace

QStringList dumpTables(const common::AppContext& context)
{
    QStringList out;
    dumpDatabase(context.master, out);
    dumpDatabase(context.attendance, out);
    out.sort();
    return out;
}

std::string linesOnOneSide(const QStringList& left, const QString& leftName, const QStringList& right,
                           const QString& rightName, int shown)
{
    QStringList lines;
    // removeOne takes out one copy only, so a line held twice on the left and once on the right is
    // reported once as only on the left.
    QStringList unmatched = right;
    for (const QString& line : left)
        if (!unmatched.removeOne(line))
            lines << QStringLiteral("only %1: %2").arg(leftName, line);
    for (const QString& line : unmatched)
        lines << QStringLiteral("only %1: %2").arg(rightName, line);
    const qsizetype total = lines.size();
    // With shown 12 and 15 differing lines, the first 12 are kept and the last line reads "… 15
    // lines differ in all".
    if (total > shown)
        lines = lines.mid(0, shown) << QStringLiteral("… %1 lines differ in all").arg(total);
    return lines.join(QLatin1Char('\n')).toStdString();
}

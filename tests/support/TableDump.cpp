#include "TableDump.h"
#include "platform/Database.h"
#include <QSqlRecord>

namespace {

void dumpDatabase(const QSqlDatabase& db, QStringList& out)
{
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

#pragma once
#include "TestDatabases.h"
#include "routines/StatisticsRebuild.h"
#include "common/stats/StatisticsRows.h"
#include "platform/Database.h"
#include <QSqlRecord>
#include <algorithm>
#include <map>

// Authenticated rows and statistics rows written straight into the attendance database, and ways to read
// the three statistics tables back.
class RebuildTest : public DbTest {
public:
    struct RecordingProgress : statsweep::RebuildProgress {
        std::vector<int> values;
        int yields = 0;
        void setValue(int value) override { values.push_back(value); }
        void yieldToEvents() override { ++yields; }
    };

    void authenticated(const QString& subject, const QString& date, int period, const QString& card,
                       const QVariant& judgement)
    {
        sql(ctx.attendance,
            QStringLiteral("INSERT INTO 出席認証データ (Skamoku, Sdate, Sjigen, Sgno, Shantei) VALUES (?, ?, ?, ?, ?)"),
            {subject, date, period, card, judgement});
    }
    void registration(const QString& card, const QString& subject)
    {
        sql(ctx.attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)"), {card, subject});
    }

protected:
    statsweep::RebuildOutcome rebuild(const QDate& windowEnd)
    {
        return statsweep::RebuildStatistics(ctx, windowEnd, progress);
    }

    // Every row of a table as text, sorted: for "nothing changed" comparisons. Text is quoted, so that a
    // number stored as text (SQLite keeps what it is given) tells from a number.
    QStringList dump(const QString& table)
    {
        QStringList rows;
        QSqlQuery query = sql(ctx.attendance, QStringLiteral("SELECT * FROM %1").arg(table));
        // Asked once: Qt's PostgreSQL driver makes the whole record afresh for every call.
        const int columns = query.record().count();
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < columns; ++i) {
                const QVariant value = query.value(i);
                values << (query.isNull(i)                               ? QStringLiteral("<null>")
                           : value.typeId() == QMetaType::QString ? QLatin1Char('\'') + value.toString() + QLatin1Char('\'')
                                                                          : value.toString());
            }
            rows << values.join(QLatin1Char('|'));
        }
        rows.sort();
        return rows;
    }
    QStringList dumpStatistics()
    {
        return dump(QStringLiteral("出欠状況データ")) + QStringList{"--"} + dump(QStringLiteral("出欠状況科目ファイル"))
               + QStringList{"--"} + dump(QStringLiteral("科目別出欠状況データ"));
    }

    // Day cells of a window row as "S26=4 S31=1" (only the cells holding a value); "<none>" without a row.
    QString cells(const QString& table, const QString& keyColumns, const QVariantList& key)
    {
        QSqlQuery query = sql(ctx.attendance,
                              QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(common::stats::dayColumnList(), table, keyColumns),
                              key);
        if (!query.next())
            return QStringLiteral("<none>");
        QStringList filled;
        for (int d = 1; d <= 31; ++d)
            if (const auto value = common::stats::cellValue(query.value(d - 1)))
                filled << QStringLiteral("S%1=%2").arg(d).arg(*value);
        return filled.join(QLatin1Char(' '));
    }
    QString studentCells(const QString& card, const QString& kamoku)
    {
        return cells(QStringLiteral("出欠状況データ"), QStringLiteral("gno = ? AND kamoku = ?"), {card, kamoku});
    }
    QString subjectCells(const QString& subject)
    {
        return cells(QStringLiteral("出欠状況科目ファイル"), QStringLiteral("Jkamoku = ?"), {subject});
    }
    QVariant studentValue(const QString& column, const QString& card, const QString& kamoku)
    {
        return platform::scalarSql(ctx.attendance,
                                   QStringLiteral("SELECT %1 FROM 出欠状況データ WHERE gno = ? AND kamoku = ?").arg(column),
                                   {card, kamoku});
    }
    // Slots of a tally row up to the last filled one, "<null>" for an empty judgement; then jcnt and scnt.
    QString tally(const QString& subject, int kind, const QString& card)
    {
        QSqlQuery query = sql(ctx.attendance,
                              QStringLiteral("SELECT %1, jcnt, scnt FROM 科目別出欠状況データ WHERE kamoku = ? AND kbn = ? AND Gno = ?")
                                  .arg(common::stats::slotColumnList()),
                              {subject, kind, card});
        if (!query.next())
            return QStringLiteral("<none>");
        QStringList slotTexts;
        for (int i = 0; i < 50; ++i)
            slotTexts << (query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString());
        while (!slotTexts.isEmpty() && slotTexts.last().isEmpty())
            slotTexts.removeLast();
        return slotTexts.join(QLatin1Char(',')) + QStringLiteral(" jcnt=%1 scnt=%2").arg(query.value(50).toInt()).arg(query.value(51).toInt());
    }

    RecordingProgress progress;
};

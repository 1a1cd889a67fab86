/*
 * Implements PupilloadTest's file and table helpers over its two connections: subjects and
 * students go to ctx.master, registrations to ctx.attendance. Inserts bind their values as
 * parameters. students() and registrations() turn each row into one "|"-joined string through
 * cellText, so whole tables compare as lists of strings.
 */
#include "PupilloadFixture.h"
#include <QFile>

QString PupilloadTest::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    // EXPECT rather than ASSERT: a failed write is reported, but the path is still returned to the
    // caller.
    EXPECT_TRUE(importfiles::writeBytes(path, bytes));
    return path;
}

void PupilloadTest::addSubject(const QString& code, const QString& name)
{
    sql(ctx.master, QStringLiteral("INSERT INTO Subjlist (KMNO, KMNA) VALUES (?, ?)"), {code, name});
}

void PupilloadTest::addStudent(const QStringList& columns)
{
    static const QStringList names = {"Gno", "gname", "gkna", "yobi1", "mailadd", "mailaddo1", "mailaddo2",
                                      "gakunen", "gakubucd", "gakkacd"};
    QStringList marks;
    QVariantList values;
    for (const QString& value : columns) {
        marks << QStringLiteral("?");
        values << value;
    }
    // Uses as many column names as values given, e.g. two values give "Gno,gname" and "?,?", so
    // the other columns stay Null.
    sql(ctx.master, QStringLiteral("INSERT INTO 学生マスター (%1) VALUES (%2)")
                        .arg(names.mid(0, columns.size()).join(u','), marks.join(u',')),
        values);
}

void PupilloadTest::addRegistration(const QString& gno, const QString& subject, const QVariant& score)
{
    sql(ctx.attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku, seiseki) VALUES (?, ?, ?)"),
        {gno, subject, score});
}

namespace {
QString cellText(const QVariant& value)
{
    // Null becomes "~" so it reads differently from an empty string, which joins as nothing
    // between two "|".
    if (value.isNull())
        return QStringLiteral("~");
    // Doubles go through QString::number, so a score stored as 80.0 reads "80".
    if (value.metaType().id() == QMetaType::Double)
        return QString::number(value.toDouble());
    return value.toString();
}
} // namespace

QStringList PupilloadTest::students()
{
    QStringList rows;
    QSqlQuery query = sql(ctx.master, QStringLiteral("SELECT Gno, gname, gkna, yobi1, mailadd, mailaddo1, mailaddo2, "
                                                     "gakunen, gakubucd, gakkacd FROM 学生マスター ORDER BY Gno"));
    while (query.next()) {
        QStringList cells;
        // Ten columns, in the same order as the names addStudent uses.
        for (int i = 0; i < 10; ++i)
            cells << cellText(query.value(i));
        rows << cells.join(u'|');
    }
    return rows;
}

QStringList PupilloadTest::registrations()
{
    QStringList rows;
    // Sorting on all three columns fixes the order; e.g. 1009's EN row comes before its KA row.
    QSqlQuery query = sql(ctx.attendance, QStringLiteral("SELECT Gno, Kamoku, seiseki FROM 履修データ ORDER BY Gno, Kamoku, seiseki"));
    while (query.next())
        rows << cellText(query.value(0)) + u'|' + cellText(query.value(1)) + u'|' + cellText(query.value(2));
    return rows;
}

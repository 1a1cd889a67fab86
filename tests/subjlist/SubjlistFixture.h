/*
 * SubjlistTest adds helpers to DbTest for the subject tests. They insert and list Subjlist rows in
 * ctx.master, and they read and write raw bytes under the test's scratch folder. cp932 gives the
 * bytes expected in transferred lists. PrintTo lets gtest print QString values in failure output.
 */
#pragma once
#include "TestDatabases.h"
#include "platform/TextFile.h"
#include <QDir>
#include <QFile>
#include <ostream>

// gtest picks up this overload to print QString values in failed expectations, as UTF-8 in quotes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Subjlist's tests: the subject master on both engines, and files in the test's scratch folder.
class SubjlistTest : public DbTest {
protected:
    // Planned and minimum default to 0; a QVariant with a type but no value inserts Null.
    void addSubject(const QString& code, const QVariant& name, const QVariant& planned = 0, const QVariant& minimum = 0)
    {
        sql(ctx.master, QStringLiteral("INSERT INTO Subjlist (KMNO, KMNA, KMtani, KMsaitei) VALUES (?, ?, ?, ?)"),
            {code, name, planned, minimum});
    }
    // "code|name|planned|minimum" per subject, ordered by code; a Null shows as "<null>".
    QStringList subjects()
    {
        // Rows come back ordered by code, so expected lists are written in code order.
        QSqlQuery query = sql(ctx.master, QStringLiteral("SELECT KMNO, KMNA, KMtani, KMsaitei FROM Subjlist ORDER BY KMNO"));
        QStringList rows;
        while (query.next()) {
            QStringList cells;
            for (int i = 0; i < 4; ++i)
                cells << (query.value(i).isNull() ? QStringLiteral("<null>") : query.value(i).toString());
            rows << cells.join(u'|');
        }
        return rows;
    }
    QString path(const QString& relative) const { return folder.filePath(relative); }
    // Parent folders are created first. A failed open ends only this helper, and the calling test
    // goes on.
    void writeBytes(const QString& relative, const QByteArray& bytes)
    {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << full.toStdString();
        file.write(bytes);
    }
    QByteArray readBytes(const QString& relative) const
    {
        QFile file(path(relative));
        // Any file that cannot be opened reads as the text "<missing>", which tests compare
        // against directly.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static QByteArray cp932(const QString& text) { return platform::encodeCp932(text).value(); }
};

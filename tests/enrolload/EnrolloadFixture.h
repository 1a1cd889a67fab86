/*
 * Base fixture for enrolload's window tests. It fills the master and attendance databases with
 * subjects, students and registrations, and reads the registrations back as sorted text. It also
 * writes import files into the test folder and drives windows through named controls, button
 * clicks and grid-cell clicks. starter records what would be launched, and TearDown closes windows
 * left open before the base class tears the databases down.
 */
#pragma once
#include "ImportFileBytes.h"
#include "RecordingStarter.h"
#include "TestDatabases.h"
#include "WindowTesting.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <ostream>

// Readable failure output for the texts the tests compare.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

using windowtesting::control;

// Databases with the installation data, enrolload's tables, and its windows found by control name.
class EnrolloadTest : public DbTest {
protected:
    void TearDown() override
    {
        windowtesting::closeAllWindows();
        DbTest::TearDown();
    }

    // The path is returned even when the write fails; the failure is then recorded on the running
    // test.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(importfiles::writeBytes(path, bytes));
        return path;
    }
    void addSubject(const QString& code, const QString& name)
    {
        sql(ctx.master, QStringLiteral("INSERT INTO Subjlist (KMNO, KMNA) VALUES (?, ?)"), {code, name});
    }
    void addStudent(const QString& gno, const QString& name, const QString& grade = QString())
    {
        sql(ctx.master, QStringLiteral("INSERT INTO 学生マスター (Gno, gname, gakunen) VALUES (?, ?, ?)"), {gno, name, grade});
    }
    void addRegistration(const QString& gno, const QString& subject, const QVariant& score = QVariant())
    {
        sql(ctx.attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku, seiseki) VALUES (?, ?, ?)"), {gno, subject, score});
    }
    // Every registration as "Gno|Kamoku|seiseki" (Null "~"), ordered.
    QStringList registrations()
    {
        QStringList rows;
        QSqlQuery query = sql(ctx.attendance, QStringLiteral("SELECT Gno, Kamoku, seiseki FROM 履修データ ORDER BY Gno, Kamoku"));
        while (query.next())
            rows << query.value(0).toString() + u'|' + query.value(1).toString() + u'|'
                        + (query.value(2).isNull() ? QStringLiteral("~") : QString::number(query.value(2).toDouble()));
        return rows;
    }

    void click(QWidget* window, const QString& button)
    {
        QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
    }
    QWidget* openWindow(const QString& name) { return windowtesting::openTopLevelWindow(name); }
    // Column 0 is left out, and the cells from column 1 on are joined by '|': a row of four empty
    // cells reads "|||".
    static QStringList gridRows(QTableWidget* grid)
    {
        QStringList rows;
        for (int row = 0; row < grid->rowCount(); ++row) {
            QStringList cells;
            for (int column = 1; column < grid->columnCount(); ++column)
                cells << windowtesting::gridCell(grid, row, column);
            rows << cells.join(u'|');
        }
        return rows;
    }
    static void clickCell(QTableWidget* grid, int row, int column)
    {
        // The click lands on the centre of the cell in the viewport, going through the grid's own
        // mouse handling as a user's click would.
        const QRect cell = grid->visualRect(grid->model()->index(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    RecordingStarter starter;
};

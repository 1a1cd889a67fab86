/*
 * Test fixture for the record card, built on the student-data fixture. It clears the card
 * selection before and after each test. It also adds helpers that insert one counselling row into
 * 分析データ_MSG and read one back as a single pipe-joined string, so tests can compare stored rows as
 * text.
 */
#pragma once
#include "StudentDataTest.h"
#include "WindowTesting.h"
#include "recordcard/routines/CardSelection.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

class CardTest : public StudentDataTest {
protected:
    void SetUp() override
    {
        StudentDataTest::SetUp();
        // The selection is assigned through a reference, so it lives outside any one window;
        // clearing it stops a day chosen in one test from reaching the next.
        recordcard::cardSelection() = {};
    }
    void TearDown() override
    {
        // Windows are closed before the selection is cleared, because closing a card can still
        // save an entry or keep its chosen day; clearing afterwards discards that.
        windowtesting::closeAllWindows();
        recordcard::cardSelection() = {};
        StudentDataTest::TearDown();
    }

    // One entry; questionSet 0 and answers 0 unless given.
    void addNote(const QString& number, const QString& day, const QString& title, const QString& note,
                 int questionSet = 0, const QList<int>& answers = {0, 0, 0, 0, 0})
    {
        sql(ctx.attendance,
            QStringLiteral("INSERT INTO 分析データ_MSG (Gno, ymd, taitol, msg, a_kbn, a1, a2, a3, a4, a5)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {number, day, title, note, questionSet, answers[0], answers[1], answers[2], answers[3], answers[4]});
    }
    // "title|msg|a_kbn|a1..a5" of the entry, or "<none>".
    QString storedEntry(const QString& number, const QString& day)
    {
        QSqlQuery query = sql(ctx.attendance,
                              QStringLiteral("SELECT taitol, msg, a_kbn, a1, a2, a3, a4, a5 FROM 分析データ_MSG"
                                             " WHERE Gno = ? AND ymd = ?"),
                              {number, day});
        if (!query.next())
            return QStringLiteral("<none>");
        QStringList cells;
        // Eight is the number of selected columns; NULL becomes "<null>" so it differs from empty
        // text, e.g. a title-only save reads "面談||0|0|0|0|0|0".
        for (int i = 0; i < 8; ++i)
            cells << (query.value(i).isNull() ? QStringLiteral("<null>") : query.value(i).toString());
        return cells.join(QLatin1Char('|'));
    }
};

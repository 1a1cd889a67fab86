#pragma once
#include "TestDatabases.h"
#include <QDateTime>
#include <QStringList>
#include <functional>

// A small school on a Tuesday: forty students (cards 3001-3040), each registered for the four subjects KA,
// KB, KC and KD, with Monday's first lesson of KA authenticated, so that the day windows start a day
// behind and the first lesson of Tuesday moves them on. Tests lay the day again for every round.
class SchoolDay : public DbTest {
protected:
    static inline const QString kYesterday = QStringLiteral("26/06/15");
    static inline const QString kToday = QStringLiteral("26/06/16");
    static inline const QDateTime kTodayEvening{QDate(2026, 6, 16), QTime(17, 0)};
    static inline const QStringList kSubjects{"KA", "KB", "KC", "KD"};

    // Empties the tables the school and its units of work fill, and lays the school with Monday's lesson
    // authenticated; the clock is on Tuesday evening afterwards.
    void layTheSchool();
    // The cards 3001 + first .. 3001 + first + count - 1.
    static QStringList cards(int first, int count);
    // Raw rows of a lesson for the cards: on time, late, leaving early or absent (no row) in turn.
    void addLesson(const QString& date, int period, const QString& subject, const QStringList& cards);

    // Runs each list of units of work in a child process of its own (two staff PCs), both let go at the same
    // moment, on the state lay() makes, `rounds` times. Each time every table must be as the units leave it
    // run one after the other, in one of the orders that keep each list's own order (the statistics rules
    // make the order matter: a student's rate is the one his last attended lesson worked out).
    void expectOneAfterTheOther(const std::function<void()>& lay, const QStringList& first, const QStringList& second,
                                int rounds);
    // Runs the units of work here, one after the other; fails the test for each that does not finish.
    void runHere(const QStringList& work);
};

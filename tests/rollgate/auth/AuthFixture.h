#pragma once
#include "TestDatabases.h"
#include "routines/LessonAuthentication.h"
#include <QStringList>
#include <vector>

// Databases with one subject, a lesson on the test clock's day (26/06/15, inside the day window) and helpers
// to lay out students, registrations, raw and authenticated rows.
class AuthTest : public DbTest {
protected:
    void SetUp() override;

    static inline const QString kDate = QStringLiteral("26/06/15");
    static inline const QString kSubject = QStringLiteral("KA");

    void addSubject(const QString& code, const QString& name);
    void addStudent(const QString& cardNo, const QString& name, const QString& grade = {});
    void registerFor(const QString& cardNo, const QString& subject = kSubject);
    void setRegistrationSwitch(int risyu);
    void addRaw(const QString& cardNo, const QString& entry, const QVariant& exit, const QVariant& code,
                const QString& text, int period = 1, const QString& subject = kSubject, const QString& date = kDate);
    void addAuthenticated(const QString& cardNo, const QVariant& entry, const QVariant& exit, const QVariant& code,
                          const QString& text, int period = 1, const QString& subject = kSubject);

    // One value of a query (invalid when there is no row).
    QVariant value(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
    // Every row of every table of both databases, each table's rows sorted: equal dumps, equal data.
    std::string dump();

    rollgate::LessonKey lesson(int period = 1, const QString& subject = kSubject) const
    {
        return {kDate, period, subject};
    }
};

// Records PB1's steps: every value shown, and 0 for the reset before the closing message.
class RecordingProgress : public rollgate::AuthenticationProgress {
public:
    void begin() override { begun = true; }
    void show(int value) override { steps.push_back(value); }
    void reset() override { steps.push_back(0); }
    bool begun = false;
    std::vector<int> steps;
};

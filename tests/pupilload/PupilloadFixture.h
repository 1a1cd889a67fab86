#pragma once
#include "TestDatabases.h"
#include "ImportFileBytes.h"
#include <QStringList>
#include <ostream>

// Readable failure output for the texts the tests compare.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// Databases with the installation data and helpers for pupilload's files and tables.
class PupilloadTest : public DbTest {
protected:
    // Writes the bytes into the test's folder; returns the path.
    QString writeFile(const QString& name, const QByteArray& bytes);

    void addSubject(const QString& code, const QString& name);
    // Student with the columns Gno..gakkacd in import order (missing ones stay Null).
    void addStudent(const QStringList& columns);
    void addRegistration(const QString& gno, const QString& subject, const QVariant& score = QVariant());

    // Every student as "Gno|gname|gkna|yobi1|mailadd|mailaddo1|mailaddo2|gakunen|gakubucd|gakkacd", Null shown
    // as "~", ordered by Gno.
    QStringList students();
    // Every registration as "Gno|Kamoku|seiseki" (Null "~"), ordered.
    QStringList registrations();
};

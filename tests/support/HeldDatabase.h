#pragma once

#include <QSqlDatabase>
#include <QString>

// Another program holding a table for writing, for tests of what a program says when it may not write:
// a connection of its own takes the write lock (the whole file on SQLite, which is also the turn of every
// unit of work) and keeps it until this object goes. The program's connection is told to wait a
// millisecond at most, for its turn and for the table, so the test does not wait.
class HeldDatabase {
public:
    HeldDatabase(const QString& connectionString, const QString& table, const QSqlDatabase& programsConnection);
    ~HeldDatabase();
    HeldDatabase(const HeldDatabase&) = delete;
    HeldDatabase& operator=(const HeldDatabase&) = delete;

private:
    QSqlDatabase m_other;
};

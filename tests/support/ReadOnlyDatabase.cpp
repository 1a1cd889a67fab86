/*
 * Makes the attendance database refuse writes until writable() or destruction. PostgreSQL gets a
 * read-only session default. SQLite has its connection closed, its files stripped of write
 * permission, and is then reopened. Because root bypasses file permissions, the helper above
 * clears the permission-override capabilities from the effective set while the files are
 * read-only, and sets them again afterwards. The constructor and writable() pair up through
 * m_readOnly, so undoing happens once.
 */
#include "ReadOnlyDatabase.h"
#include <QFile>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Root passes every file permission: the test drops that power from this thread while the files are
// read-only, so that the engine meets them as any other user would.
void ignoreFilePermissions(bool ignore)
{
    // Only an effective user id of 0 carries these powers, so any other user has nothing to
    // change.
    if (geteuid() != 0)
        return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return;
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        // Version 3 keeps capabilities in two 32-bit words. A capability number selects its word
        // by division by 32 and its bit by the remainder.
        const __u32 bit = 1u << (capability % 32);
        if (ignore)
            data[capability / 32].effective |= bit;
        else
            data[capability / 32].effective &= ~bit;
    }
    syscall(SYS_capset, &header, data);
}

} // namespace

ReadOnlyDatabase::ReadOnlyDatabase(common::AppContext& context, platform::Engine engine)
    : m_context(context), m_engine(engine)
{
    // On PostgreSQL the files and the connection stay as they are; only the session's default
    // transaction mode changes.
    if (m_engine == platform::Engine::PostgreSQL) {
        platform::runSql(m_context.attendance, QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
        m_readOnly = true;
        return;
    }
    const QString connection = m_context.attendance.connectionName();
    const QString file = platform::parseConnectionString(m_context.attendanceConnectionString).dataSource;
    // The context's handle is released before the connection closes, and the connection is
    // reopened only after chmod, so the engine meets files it cannot write.
    m_context.attendance = QSqlDatabase();
    platform::closeDatabase(connection);
    // The -wal and -shm companion files are made read-only too, when they exist.
    m_files = {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")};
    for (const QString& path : m_files)
        if (QFile::exists(path))
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // The override powers are dropped before reopening, or root would still find the files
    // writable.
    ignoreFilePermissions(false);
    m_readOnly = true;
    m_context.attendance = platform::openDatabase(m_context.attendanceConnectionString, connection);
}

ReadOnlyDatabase::~ReadOnlyDatabase() { writable(); }

void ReadOnlyDatabase::writable()
{
    // Repeated calls do nothing, so the destructor can follow an explicit writable() call.
    if (!m_readOnly)
        return;
    m_readOnly = false;
    if (m_engine == platform::Engine::PostgreSQL) {
        platform::runSql(m_context.attendance, QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE"));
        return;
    }
    // This restores the powers dropped in the constructor. The connection opened read-only is left
    // as it is.
    ignoreFilePermissions(true);
    for (const QString& path : m_files)
        if (QFile::exists(path))
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

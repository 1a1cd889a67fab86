/*
 * Implements the IntakeTest helpers on top of DbTest. After the base fixture has opened the
 * databases, SetUp points the rollgate state at the same context. The helpers then write reader
 * settings, timetable rows and subjects to the master database, read back raw attendance rows, and
 * install engine-specific triggers that make an insert or a commit fail for one card.
 * setReaderSettings writes each value both to 期 and to the state, keeping the row and the
 * in-memory settings in step. The helpers use ctx, so they need SetUp to have succeeded.
 */
#include "IntakeFixture.h"
#include "common/DatabaseLocations.h"
#include "platform/ProgramStarter.h"
#include <QDir>

void IntakeTest::SetUp()
{
    DbTest::SetUp();
    // When the base fixture skipped or failed there is no usable context to copy, so the state is
    // left untouched.
    if (IsSkipped() || HasFatalFailure())
        return;
    state.context = ctx;
}

void IntakeTest::TearDown()
{
    // Resetting the context drops the state's references to the master and attendance databases
    // before DbTest tears them down.
    state.context = common::AppContext();
    DbTest::TearDown();
}

void IntakeTest::setReaderSettings(const QString& ip, const QString& login, const QString& dir,
                                   const QString& dataFolder)
{
    // There is no WHERE clause, so every row in 期 receives these values.
    sql(ctx.master, QStringLiteral("UPDATE 期 SET ip = ?, idpass = ?, Dir = ?, File = ?"), {ip, login, dir, dataFolder});
    state.readerNetworkPrefix = ip;
    state.readerLogin = login;
    state.readerFolder = dir;
    state.readerDataFolder = dataFolder;
}

void IntakeTest::setTimetable(int weekday, const QStringList& subjects)
{
    // The weekday fills the first placeholder and the subjects fill the next six, so exactly six
    // subjects are needed. A null QString becomes a typed NULL, meaning an empty period, while an
    // empty non-null string is stored as text.
    QVariantList values{weekday};
    for (const QString& subject : subjects)
        values << (subject.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(subject));
    sql(ctx.master,
        QStringLiteral("INSERT INTO 時間割マスター (Kyoubi, \"1jikmno\", \"2jikmno\", \"3jikmno\", \"4jikmno\", "
                       "\"5jikmno\", \"6jikmno\") VALUES (?, ?, ?, ?, ?, ?, ?)"),
        values);
}

void IntakeTest::addSubject(const QString& code, const QString& name)
{
    sql(ctx.master, QStringLiteral("INSERT INTO Subjlist (KMNO, KMNA) VALUES (?, ?)"), {code, name});
}

QStringList IntakeTest::rawRows()
{
    QStringList rows;
    // Each column is read by name, so the table's column order does not matter; the final sort
    // makes the result independent of row order.
    QSqlQuery query = sql(ctx.attendance, QStringLiteral("SELECT * FROM 出席データ"));
    while (query.next()) {
        QStringList cells;
        for (const char* column : {"Sgno", "Sdate", "Sjigen", "Skamoku", "Stime", "Etime", "Shantei", "ShanteiN"})
            cells << platform::fieldText(query, QString::fromLatin1(column));
        rows << cells.join(u'|');
    }
    rows.sort();
    return rows;
}

void IntakeTest::failOnRawInsert(const QString& card)
{
    failOnInsert(ctx.attendance, QStringLiteral("出席データ"), QStringLiteral("Sgno"), card, QStringLiteral("fail_raw"));
}

void IntakeTest::failAtCommitAfterRawInsert(const QString& card)
{
    // Both branches let the row insert itself succeed and move the error to the commit.
    if (engine() == platform::Engine::SQLite) {
        // A deferred foreign key is checked at COMMIT only.
        sql(ctx.attendance, QStringLiteral("PRAGMA foreign_keys = ON"));
        // commit_probe_parent stays empty, so the row the trigger adds points at a missing parent;
        // because the check is deferred, the violation appears only at COMMIT.
        sql(ctx.attendance, QStringLiteral("CREATE TABLE commit_probe_parent (id INTEGER PRIMARY KEY)"));
        sql(ctx.attendance, QStringLiteral("CREATE TABLE commit_probe (parent INTEGER REFERENCES "
                                           "commit_probe_parent(id) DEFERRABLE INITIALLY DEFERRED)"));
        // The card is spliced into the SQL text with arg, so it must not contain a quote.
        sql(ctx.attendance, QStringLiteral("CREATE TRIGGER fail_commit AFTER INSERT ON 出席データ WHEN NEW.Sgno = '%1' "
                                           "BEGIN INSERT INTO commit_probe (parent) VALUES (1); END")
                                .arg(card));
    } else {
        // The function raises only for the chosen card; as a deferred constraint trigger below, it
        // runs at commit, and its NULL result is ignored for an AFTER trigger.
        sql(ctx.attendance, QStringLiteral("CREATE FUNCTION fail_commit() RETURNS trigger AS $$ BEGIN "
                                           "IF NEW.sgno = '%1' THEN RAISE EXCEPTION 'injected failure'; END IF; "
                                           "RETURN NULL; END $$ LANGUAGE plpgsql")
                                .arg(card));
        sql(ctx.attendance, QStringLiteral("CREATE CONSTRAINT TRIGGER fail_commit AFTER INSERT ON 出席データ "
                                           "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION fail_commit()"));
    }
}

QByteArray IntakeTest::readerFile(const QStringList& lines)
{
    // The header promises CRLF line ends; encodeLines is relied on to write them along with the
    // CP932 bytes.
    return platform::encodeLines(lines, platform::TextEncoding::Cp932);
}

QString IntakeTest::dataFile(const QString& name) const
{
    return common::dataFile(name);
}

QStringList badStampLines()
{
    // The lines differ only in their stamps and carry distinct cards, from 2001 to 2008, so each
    // kept bad line can be told apart; the last one has a letter in place of its final digit.
    return {QStringLiteral("ab260615084500,2001,KA,U"),   // the century is no digits
            QStringLiteral("19260615084500,2002,KA,U"),   // a year the stored date cannot stand for
            QStringLiteral("2026061508450,2003,KA,U"),    // 13 digits
            QStringLiteral("202606150845001,2004,KA,U"),  // 15 digits
            QStringLiteral(" 20260615084500,2005,KA,U"),  // a space before
            QStringLiteral("20260229084500,2006,KA,U"),   // no 29 February in 2026
            QStringLiteral("20260615240000,2007,KA,U"),   // hour 24
            QStringLiteral("2026061508450x,2008,KA,U")};
}

std::unique_ptr<rollgate::FtpReaderFileService> testReaderService(int port)
{
    platform::FtpTimeouts timeouts;
    timeouts.connectSeconds = 4; // the login counts into the connect phase
    timeouts.responseSeconds = 4; // pyftpdlib answers a wrong password only after 3 seconds
    timeouts.stallSeconds = 2;
    // The per-phase limits match FtpClientTest's, but the total here is 20 seconds rather than 15.
    timeouts.totalSeconds = 20;
    return std::make_unique<rollgate::FtpReaderFileService>(port, timeouts);
}

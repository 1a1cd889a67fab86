/*
 * Helpers read back what a run left behind: a student's Guid, the count of stored UIDs, and the
 * number on the card's first three blocks. The fixed UIDs come in pairs: the bytes given to the
 * simulator, and the spaced hex text expected in the Guid column.
 */
#pragma once
#include "FtpTestServer.h"
#include "RecordingStarter.h"
#include "RfidSimulator.h"
#include "TestDatabases.h"
#include "platform/ProgramStarter.h"
#include "platform/RfidFrame.h"
#include "platform/TextFile.h"
#include "routines/CardIssuing.h"
#include "routines/ReaderSetting.h"

// Both databases with a few students, a reader simulator on 127.0.0.1 and the program folder's rfid.txt
// naming it.
class TagwriterTest : public DbTest {
protected:
    static inline const QByteArray kUidA = rfidsim::uidFromText(QStringLiteral("E004010012345678"));
    static inline const QByteArray kUidB = rfidsim::uidFromText(QStringLiteral("E0040100ABCDEF01"));
    static inline const QByteArray kUidC = rfidsim::uidFromText(QStringLiteral("E004010055555555"));
    static inline const QString kUidTextA = QStringLiteral("E0 04 01 00 12 34 56 78 ");
    static inline const QString kUidTextB = QStringLiteral("E0 04 01 00 AB CD EF 01 ");
    static inline const QString kUidTextC = QStringLiteral("E0 04 01 00 55 55 55 55 ");

    void SetUp() override
    {
        DbTest::SetUp();
        // When the base setup skipped or failed, there are no databases to seed.
        if (IsSkipped() || HasFatalFailure())
            return;
        // "12345" is a short number. "2024000123" sorts above "0000000300" as text, which the
        // range runs rely on.
        for (const auto& [gno, name] : std::vector<std::pair<QString, QString>>{
                 {"0000000100", "青木一郎"}, {"0000000200", "井上花子"}, {"0000000250", "上田健"},
                 {"2024000123", "江藤さくら"}, {"12345", "短い番号"}})
            sql(ctx.master, "INSERT INTO 学生マスター (Gno, gname) VALUES (?, ?)", {gno, name});
        ASSERT_TRUE(sim.isListening());
        // The setting file is written in Cp932 and names the simulator's own address.
        writeSetting(sim.address());
    }

    void writeSetting(const QString& line)
    {
        platform::writeTextFile(common::dataFile(tagwriter::kReaderSettingFile), {line},
                                platform::TextEncoding::Cp932);
    }
    QString guidOf(const QString& gno)
    {
        QSqlQuery query = sql(ctx.master, "SELECT Guid FROM 学生マスター WHERE Gno = ?", {gno});
        // "no row" tells a missing student apart from one whose Guid is null, which reads as "".
        return query.next() ? query.value(0).toString() : QStringLiteral("no row");
    }
    int storedUids() { return count(ctx.master, "SELECT COUNT(*) FROM 学生マスター WHERE Guid IS NOT NULL"); }
    // A ten-digit number reads back with two trailing spaces, because the third block pads with
    // spaces.
    QString cardNumber() { return sim.blockText(0) + sim.blockText(1) + sim.blockText(2); }

    RecordingStarter starter;
    rfidsim::RfidSimulator sim;
};

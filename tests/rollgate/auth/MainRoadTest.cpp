/*
 * Runs one end-to-end pass, parameterized by VELMORA_ON_BOTH_ENGINES, from a reader file to the
 * statistics. An FTP test server holds a CP932 file of three touches, and the intake screen
 * fetches it through an FtpReaderFileService, after which the file must be gone from the server
 * and its rows stored. The single lesson row in the grid then opens the authentication window, and
 * Command3 authenticates that lesson. The assertions read the authenticated rows, the day-window
 * cells and the lesson tally straight from the attendance database. Students and registrations
 * must exist, and the reader service must be set, before Command1 is clicked.
 */
#include "FtpTestServer.h"
#include "WindowFixture.h"
#include "platform/TextFile.h"
#include "routines/ReaderFileService.h"
#include "windows/IntakeWindow.h"

using platform::Answer;

// The main road: a reader's touch file fetched over FTP, recorded, listed on the intake screen, opened,
// authenticated, and found in the authenticated attendance and the statistics.
class MainRoad : public WindowTest {};

TEST_P(MainRoad, ReaderFileOverFtpToAuthenticatedAttendanceAndStatistics)
{
    FtpTestServer server;
    // A server that failed to start stops the test here and prints its start error.
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    const QStringList lines = {
        QStringLiteral("20260615084500,1001,KA,A1"), // present (period 1 starts 08:50)
        QStringLiteral("20260615085500,1002,KA,A2"), // late
        QStringLiteral("20260615093000,1001,KA,A1"), // leaves early
    };
    // Every line ends in CRLF, the last one included; ASSERT_TRUE on the next line stops the test
    // if the text cannot be encoded to CP932.
    const auto bytes = platform::encodeCp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    ASSERT_TRUE(bytes);
    server.putFile(QStringLiteral("出席データ.txt"), *bytes);

    // Points every 期 row at the test server's login with empty Dir and File; the port reaches the
    // fetch through the service set below, not through this table.
    sql(ctx.master, QStringLiteral("UPDATE 期 SET ip = ?, idpass = ?, Dir = ?, File = ?"),
        {QStringLiteral("127.0.0"), server.login(), QString(""), QString("")});
    addStudent(QStringLiteral("1001"), QStringLiteral("青木"));
    addStudent(QStringLiteral("1002"), QStringLiteral("石田"));
    // 1003 is registered but has no touch, so the statistics below must count it absent.
    addStudent(QStringLiteral("1003"), QStringLiteral("上田"));
    for (const char* card : {"1001", "1002", "1003"})
        registerFor(card);

    auto* intake = rollgate::showIntakeScreen(state);
    // Short limits make a stalled or hung transfer end the fetch within seconds instead of
    // blocking the test.
    platform::FtpTimeouts timeouts;
    timeouts.connectSeconds = 4;
    timeouts.responseSeconds = 4;
    timeouts.stallSeconds = 2;
    timeouts.totalSeconds = 20;
    intake->setReaderService(std::make_unique<rollgate::FtpReaderFileService>(server.port(), timeouts));
    control<QLineEdit>(QStringLiteral("fip"), intake)->setText(QStringLiteral("1"));
    QTest::mouseClick(control<QPushButton>(QStringLiteral("Command1"), intake), Qt::LeftButton);
    EXPECT_FALSE(server.hasFile(QStringLiteral("出席データ.txt")));
    // Three lines give two rows because 1001's touches at 08:45 and 09:30 become one row, whose
    // Stime and Etime are checked further down.
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ")), 2);

    auto* lessons = control<QTableWidget>(QStringLiteral("MSFlexGrid1"), intake);
    ASSERT_EQ(lessons->rowCount(), 1);
    // Clicks the centre of row 0's column-1 cell, which must open the 出席認証 window.
    QTest::mouseClick(lessons->viewport(), Qt::LeftButton, {}, lessons->visualItemRect(lessons->item(0, 1)).center());
    window = qobject_cast<rollgate::AuthenticationWindow*>(openWindow(QStringLiteral("出席認証")));
    ASSERT_TRUE(window);
    EXPECT_EQ(column(1), (QStringList{"1001", "1002"}));
    EXPECT_EQ(column(5), (QStringList{QStringLiteral("早退"), QStringLiteral("遅刻")}));

    // Cleared so that only the messages raised by authentication are compared.
    dialogs.messages.clear();
    click(QStringLiteral("Command3"));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("認証完了")});
    // After authentication the authentication window is closed and the intake window is open
    // again.
    EXPECT_EQ(openWindow(QStringLiteral("出席認証")), nullptr);
    EXPECT_NE(openWindow(QStringLiteral("出席データ取込")), nullptr);

    // The authenticated rows, and no raw rows left.
    QSqlQuery rows = sql(ctx.attendance, QStringLiteral("SELECT Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, "
                                                        "ShanteiN FROM 出席認証データ ORDER BY Sgno"));
    QStringList stored;
    while (rows.next()) {
        QStringList cells;
        for (int i = 0; i < 8; ++i)
            cells << rows.value(i).toString();
        stored << cells.join(QLatin1Char('|'));
    }
    // 1001 is judged 3 (早退) with Etime taken from its 09:30 touch; 1002 has no second touch, so
    // its Etime is empty.
    EXPECT_EQ(stored, (QStringList{QStringLiteral("1001|26/06/15|1|KA|08:45:00|09:30:00|3|早退"),
                                   QStringLiteral("1002|26/06/15|1|KA|08:55:00||2|遅刻")}));
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ")), 0);

    // Day windows: the lesson is day 31; the registered student without a touch is counted absent.
    auto cell = [&](const char* card, const char* kamoku, const char* column = "S31") {
        return value(ctx.attendance,
                     QStringLiteral("SELECT %1 FROM 出欠状況データ WHERE gno = ? AND kamoku = ?").arg(column),
                     {card, kamoku});
    };
    EXPECT_EQ(cell("1001", "KA").toInt(), 3);
    EXPECT_EQ(cell("1002", "KA").toInt(), 2);
    // Read as text so a stored 0 ("0") is told apart from Null, which would give an empty string.
    EXPECT_EQ(cell("1003", "KA").toString(), "0");
    EXPECT_EQ(cell("1001", "99991").toInt(), 1);
    EXPECT_EQ(cell("1001", "99993").toInt(), 1);
    EXPECT_EQ(cell("1001", "99995").toInt(), 2);
    EXPECT_EQ(cell("1002", "99992").toInt(), 1);
    EXPECT_EQ(cell("1003", "99990").toInt(), 1);
    EXPECT_EQ(cell("1003", "99995").toString(), "0");
    EXPECT_EQ(cell("1003", "99995", "renzoku").toInt(), 31);
    EXPECT_EQ(value(ctx.attendance, QStringLiteral("SELECT S31 FROM 出欠状況科目ファイル WHERE Jkamoku = 'KA'")).toInt(),
              1);

    // Lesson tally: one lesson listed, each registered student counted against it.
    EXPECT_EQ(value(ctx.attendance, QStringLiteral("SELECT shuseki1 FROM 科目別出欠状況データ WHERE kamoku = 'KA' AND kbn = 0"))
                  .toString(),
              kDate);
    auto tally = [&](const char* card, const char* column) {
        return value(ctx.attendance,
                     QStringLiteral("SELECT %1 FROM 科目別出欠状況データ WHERE kamoku = 'KA' AND kbn = 1 AND Gno = ?")
                         .arg(column),
                     {card});
    };
    EXPECT_EQ(tally("1001", "shuseki1").toString(), "3");
    EXPECT_EQ(tally("1002", "shuseki1").toString(), "2");
    for (const char* card : {"1001", "1002", "1003"}) {
        SCOPED_TRACE(card);
        EXPECT_EQ(tally(card, "jcnt").toInt(), 1);
        // All three registered students get jcnt 1, and scnt is 1 only for the two who touched.
        EXPECT_EQ(tally(card, "scnt").toInt(), QString::fromUtf8(card) == QStringLiteral("1003") ? 0 : 1);
    }
}

VELMORA_ON_BOTH_ENGINES(MainRoad);

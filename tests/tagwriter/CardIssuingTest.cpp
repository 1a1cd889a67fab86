// Card check, registration and the number look-ups of tagwriter against the simulator over TCP.
#include "TagwriterFixture.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace tagwriter;

namespace {

class CardIssuingTest : public TagwriterTest {
protected:
    void TearDown() override
    {
        issuing.closeReader();
        TagwriterTest::TearDown();
    }
    CardIssuing issuing{ctx.master};
    CardScreen& screen = issuing.screen;
};

} // namespace

TEST_P(CardIssuingTest, CheckRegisterAndReadBackATenDigitNumber)
{
    sim.putTag(kUidA);
    EXPECT_EQ(issuing.checkCard(), Ending::Stay);
    EXPECT_EQ(screen.gcuid, kUidTextA);
    EXPECT_EQ(screen.gcno, ""); // a new card carries no number
    EXPECT_EQ(screen.focus, Control::Gno);

    screen.gno = "2024000123";
    screen.gna = "江藤さくら";
    EXPECT_EQ(issuing.registerCard(), Ending::Stay);
    EXPECT_EQ(sim.blockText(0), "2024");
    EXPECT_EQ(sim.blockText(1), "0001");
    EXPECT_EQ(sim.blockText(2), "23  ");
    EXPECT_EQ(guidOf("2024000123"), kUidTextA);
    EXPECT_EQ(sim.signalCodes(), QList<int>{0});
    EXPECT_EQ(screen.gcno + screen.gcuid + screen.gno + screen.gna, "");
    EXPECT_EQ(screen.focus, Control::Command2);

    EXPECT_EQ(issuing.checkCard(), Ending::Stay);
    EXPECT_EQ(screen.gcno, "2024000123  ");
    EXPECT_EQ(screen.gcuid, kUidTextA);

    // A shorter number leaves the later blocks shorter and reads back the same way.
    screen.gno = "12345";
    issuing.registerCard();
    EXPECT_EQ(cardNumber(), "12345  ");
    issuing.checkCard();
    EXPECT_EQ(screen.gcno, "12345  ");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(CardIssuingTest, ACheckThatDoesNotGetEveryAnswerChangesNothing)
{
    screen.gcno = "old number";
    screen.gcuid = "old uid";
    EXPECT_EQ(issuing.checkCard(), Ending::Stay); // no card
    sim.putTag(kUidA);
    sim.failBlock(2);
    EXPECT_EQ(issuing.checkCard(), Ending::Stay); // inventory answered, a block read failed
    EXPECT_EQ(screen.gcno, "old number");
    EXPECT_EQ(screen.gcuid, "old uid");
    EXPECT_EQ(screen.focus, Control::Unchanged);
    EXPECT_EQ(issuing.cardUid(), kUidTextA); // the inventory's UID is kept for the continuous issue
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(CardIssuingTest, RegistrationRefusalsWriteNothingAndStoreNothing)
{
    // Before any check.
    screen.gno = "0000000100";
    issuing.registerCard();
    EXPECT_EQ(dialogs.messages.value(0), kCheckFirst);
    EXPECT_EQ(screen.focus, Control::Command2);

    // A number not in 学生マスター: looked up before the tag is written.
    sim.putTag(kUidA);
    sim.setBlockBytes(0, "0000");
    issuing.checkCard();
    screen.gno = "0000000999";
    screen.gna = "typed";
    issuing.registerCard();
    EXPECT_EQ(dialogs.messages.value(1), kCannotUpdate);
    EXPECT_EQ(sim.writeCount(), 0);
    EXPECT_EQ(screen.gcuid, kUidTextA); // the boxes keep their contents
    EXPECT_EQ(screen.gna, "typed");

    // A card swapped since the check.
    sim.putTag(kUidB);
    screen.gno = "0000000100";
    issuing.registerCard();
    EXPECT_EQ(dialogs.messages.value(2), kSwappedCard);
    EXPECT_EQ(screen.focus, Control::Command2);
    EXPECT_EQ(sim.writeCount(), 0);

    // A number in the master that the tag cannot hold.
    sql(ctx.master, "INSERT INTO 学生マスター (Gno, gname) VALUES ('20240001234', '長い番号')");
    issuing.checkCard();
    screen.gno = "20240001234";
    issuing.registerCard();
    EXPECT_EQ(dialogs.messages.value(3), kNumberNotForTag);
    EXPECT_EQ(sim.writeCount(), 0);
    EXPECT_EQ(storedUids(), 0);

    // The card now on the reader, checked again, is written and its own UID stored.
    screen.gno = "0000000100";
    issuing.registerCard();
    EXPECT_EQ(dialogs.messages.size(), 4);
    EXPECT_EQ(guidOf("0000000100"), kUidTextB);
    EXPECT_EQ(storedUids(), 1);
}

TEST_P(CardIssuingTest, WritesThatFailStoreNothing)
{
    sim.putTag(kUidA);
    issuing.checkCard();
    screen.gno = "0000000200";

    sim.failBlock(1); // the tag refuses block 1
    issuing.registerCard();
    EXPECT_EQ(dialogs.messages, QStringList{kCommunicationError});
    EXPECT_EQ(sim.blockText(0), "0000");
    EXPECT_EQ(sim.blockText(1), ""); // block 2 is not tried after a failed block 1
    EXPECT_EQ(screen.gcuid, kUidTextA);

    // The tag leaves the field between two writes.
    sim.failBlock(-1);
    int writes = 0;
    sim.setBeforeAnswer([&](int command) {
        if (command == platform::rfidwire::kIsoWriteSingleBlock && ++writes == 2)
            sim.takeTag();
    });
    issuing.registerCard();
    EXPECT_EQ(dialogs.messages.value(1), kNoTagAnswer);
    EXPECT_EQ(sim.signalCodes(), QList<int>{8});

    // No tag at all when the registration starts.
    sim.setBeforeAnswer({});
    issuing.registerCard();
    EXPECT_EQ(dialogs.messages.value(2), kNoTagAnswer);
    EXPECT_EQ(sim.signalCodes(), (QList<int>{8, 8}));
    EXPECT_EQ(storedUids(), 0);
    EXPECT_EQ(screen.gno, "0000000200");
}

TEST_P(CardIssuingTest, ADroppedLinkShowsTheErrorCodeAndEndsOnlyACheck)
{
    const QString dropped = QStringLiteral("エラーコード：9003\nリーダー/ライターとの接続が切れました");
    sim.putTag(kUidA);
    issuing.checkCard();
    screen.gno = "0000000100";
    sim.dropLinkOnNextRequest();
    EXPECT_EQ(issuing.registerCard(), Ending::Stay);
    EXPECT_EQ(dialogs.messages, QStringList{dropped});
    EXPECT_EQ(storedUids(), 0);

    // The next command opens the link again.
    EXPECT_EQ(issuing.registerCard(), Ending::Stay);
    EXPECT_EQ(guidOf("0000000100"), kUidTextA);
    EXPECT_EQ(sim.connectionCount(), 2);

    sim.dropLinkOnNextRequest();
    EXPECT_EQ(issuing.checkCard(), Ending::Close);
    EXPECT_EQ(dialogs.messages.value(1), dropped);
}

TEST_P(CardIssuingTest, ALinkThatCannotBeOpenedSaysWhyAndEndsTheProgram)
{
    const struct {
        const char* what;
        QString setting; // null: no file
        QString message;
    } cases[] = {
        {"no reader there", QStringLiteral("127.0.0.1:%1").arg(freeLocalPort()), kLinkFailed},
        {"no setting file", QString(), kReaderSettingMissing + "\n環境を確認してください"},
        {"malformed setting", QStringLiteral("reader-1"), kReaderSettingMalformed + "\n環境を確認してください"},
        {"public address", QStringLiteral("203.0.113.9"), kReaderSettingMalformed + "\n環境を確認してください"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.messages.clear();
        QFile::remove(common::dataFile(QStringLiteral("rfid.txt")));
        if (!c.setting.isNull())
            writeSetting(c.setting);
        CardIssuing fresh(ctx.master);
        EXPECT_EQ(fresh.checkCard(), Ending::CloseToLauncher);
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
    }
    EXPECT_EQ(sim.connectionCount(), 0);
}

TEST_P(CardIssuingTest, NumberLookUps)
{
    screen.gno = "0000000200";
    issuing.enterGno();
    EXPECT_EQ(screen.gna, "井上花子");
    EXPECT_EQ(screen.focus, Control::Command3);
    screen.gno = "0000000201";
    issuing.enterGno();
    EXPECT_EQ(dialogs.messages, QStringList{kWrongNumber});
    EXPECT_EQ(screen.focus, Control::Gno);

    const struct {
        bool first;
        const char* fgno; // FGno before Enter
        const char* typed;
        const char* box;
        const char* name;
        Control focus;
        const char* message;
    } cases[] = {
        {true, "", "", "0000000000", "最初", Control::TGno, ""},
        {true, "", "0000000100", "0000000100", "青木一郎", Control::TGno, ""},
        {true, "", "0000000000", "", "", Control::FGno, ""}, // typed by hand: looked up like any number
        {false, "0000000100", "", "9999999999", "最後", Control::TGno, ""},
        {false, "0000000100", "0000000250", "0000000250", "上田健", Control::FGno, ""},
        {false, "0000000200", "0000000100", "", "", Control::TGno, "自学籍番号より大きい番号をいれてください"},
        {false, "0000000100", "0000000300", "", "", Control::TGno, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fgno) + " / " + c.typed);
        dialogs.messages.clear();
        screen.fgno = c.first ? c.typed : c.fgno;
        screen.tgno = c.first ? "" : c.typed;
        c.first ? issuing.enterFGno() : issuing.enterTGno();
        EXPECT_EQ(c.first ? screen.fgno : screen.tgno, c.box);
        EXPECT_EQ(c.first ? screen.fgname : screen.tgname, c.name);
        EXPECT_EQ(screen.focus, c.focus);
        EXPECT_EQ(dialogs.messages.join(""), c.message);
    }
}

VELMORA_ON_BOTH_ENGINES(CardIssuingTest);

// The continuous issue over a range, step by step as Timer1 would run it, against the simulator.
#include "TagwriterFixture.h"
#include "platform/RfidFrame.h"
#include <gtest/gtest.h>

using namespace tagwriter;

namespace {

class ContinuousIssueTest : public TagwriterTest {
protected:
    void TearDown() override
    {
        issuing.closeReader();
        TagwriterTest::TearDown();
    }
    void start(const QString& first, const QString& last)
    {
        screen.fgno = first;
        screen.tgno = last;
        ASSERT_EQ(issuing.pressCommand5(), Ending::Stay);
    }
    // One tick of Timer1; only a running timer ticks.
    void tick()
    {
        ASSERT_TRUE(screen.timer1) << "Timer1 is off";
        ASSERT_EQ(issuing.runIssueStep(), Ending::Stay);
    }
    void addStudents(std::initializer_list<const char*> numbers)
    {
        for (const char* gno : numbers)
            sql(ctx.master, "INSERT INTO 学生マスター (Gno, gname) VALUES (?, ?)", {gno, QStringLiteral("学生") + gno});
    }
    // Command2 with the card on the reader, the number typed into Gno, Command3; the card stays there.
    void registerByHand(const QString& gno, const QByteArray& uid)
    {
        sim.putTag(uid);
        issuing.checkCard();
        screen.gno = gno;
        issuing.enterGno();
        ASSERT_EQ(issuing.registerCard(), Ending::Stay);
        ASSERT_EQ(cardNumber(), gno + "  ");
    }
    static QString prompt(const QString& gno, const QString& name)
    {
        return QStringLiteral("学籍=%1 氏名=%2 のカードをセットしてください").arg(gno, name);
    }

    static inline const QByteArray kUidD = rfidsim::uidFromText(QStringLiteral("E004010077777777"));
    static inline const QString kUidTextD = QStringLiteral("E0 04 01 00 77 77 77 77 ");

    CardIssuing issuing{ctx.master};
    CardScreen& screen = issuing.screen;
};

} // namespace

TEST_P(ContinuousIssueTest, ARangeIsIssuedCardByCardAsCardsArePutOnAndTakenOff)
{
    start("0000000200", "0000000300");
    EXPECT_TRUE(screen.timer1);
    EXPECT_EQ(screen.command5, "カード登録");

    // No card has ever answered: the prompt stays and the run stops.
    tick();
    EXPECT_EQ(screen.text1, prompt("0000000200", "井上花子"));
    EXPECT_FALSE(screen.timer1);
    EXPECT_EQ(screen.command5, "カード登録");

    sim.putTag(kUidA);
    start("0000000200", "0000000300");
    tick();
    EXPECT_EQ(cardNumber(), "0000000200  ");
    EXPECT_EQ(guidOf("0000000200"), kUidTextA);
    EXPECT_EQ(screen.command5, "キャンセル");
    EXPECT_EQ(screen.text1, "");
    EXPECT_TRUE(screen.timer1);

    // The card just written stays on the reader, then is taken off: the run waits, writing nothing.
    const int writes = sim.writeCount();
    tick();
    EXPECT_EQ(screen.text1, prompt("0000000250", "上田健"));
    sim.takeTag();
    tick();
    EXPECT_EQ(screen.text1, prompt("0000000250", "上田健"));
    EXPECT_EQ(sim.writeCount(), writes);
    EXPECT_TRUE(screen.timer1);

    sim.putTag(kUidB);
    tick();
    EXPECT_EQ(cardNumber(), "0000000250  ");
    EXPECT_EQ(guidOf("0000000250"), kUidTextB);

    tick(); // 2024000123 lies above 0000000300 as text
    EXPECT_EQ(dialogs.messages, QStringList{"処理終了しました"});
    EXPECT_EQ(screen.command5, "登録");
    EXPECT_FALSE(screen.timer1);
    EXPECT_EQ(guidOf("0000000100"), "");
    EXPECT_EQ(storedUids(), 2);
    EXPECT_EQ(sim.signalCodes(), (QList<int>{0, 0, 0, 0})); // before each write and after each registration

    // Started again with the same range, the run goes on after the student taken last.
    start("0000000200", "0000000300");
    tick();
    EXPECT_EQ(dialogs.messages.value(1), "処理終了しました");
}

TEST_P(ContinuousIssueTest, ARangeThatIsNoRangeIsRefused)
{
    for (const auto& [first, last] : std::vector<std::pair<QString, QString>>{
             {"0000000300", "0000000200"}, {"abc", "0000000200"}, {"0000000100", ""}}) {
        SCOPED_TRACE(first.toStdString() + " / " + last.toStdString());
        screen = CardScreen();
        screen.gcuid = kUidTextA;
        start(first, last);
        EXPECT_EQ(screen.text1, "学籍番号を指定してください");
        EXPECT_EQ(screen.gcuid, "");
        EXPECT_EQ(screen.focus, Control::FGno);
        EXPECT_FALSE(screen.timer1);
    }
}

TEST_P(ContinuousIssueTest, ANewStartWithAnotherRangeBeginsThereAndTheSameRangeResumes)
{
    sim.putTag(kUidA);
    start("0000000000", "9999999999");
    tick();
    EXPECT_EQ(guidOf("0000000100"), kUidTextA);

    // Cancelled and started again from the same first number: after the student taken last.
    start("0000000000", "9999999999");
    EXPECT_EQ(screen.command5, "登録");
    EXPECT_EQ(screen.text1, "");
    EXPECT_FALSE(screen.timer1);
    start("0000000000", "9999999999");
    sim.putTag(kUidB);
    tick();
    EXPECT_EQ(guidOf("0000000200"), kUidTextB);

    // Cancelled, then another range: it begins at its own first number.
    start("0000000000", "9999999999");
    start("0000000100", "0000000100");
    sim.putTag(kUidC);
    tick();
    EXPECT_EQ(cardNumber(), "0000000100  ");
    EXPECT_EQ(guidOf("0000000100"), kUidTextC);
    EXPECT_EQ(guidOf("0000000250"), "");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(ContinuousIssueTest, TheUidStoredIsThatOfTheCardWritten)
{
    // Card A carries an old number and reads well, but its block 1 cannot be written: the registration
    // fails, the boxes keep A's check, and the student waits for another card.
    sim.putTag(kUidA);
    sim.setBlockBytes(0, "OLD1");
    sim.setBeforeAnswer([this](int command) {
        sim.failBlock(command == platform::rfidwire::kIsoWriteSingleBlock ? 1 : -1);
    });
    start("0000000100", "0000000300");
    tick();
    EXPECT_EQ(dialogs.messages, QStringList{"通信エラー"});
    EXPECT_EQ(storedUids(), 0);

    EXPECT_EQ(screen.gcuid, kUidTextA);
    EXPECT_EQ(screen.gcno, "OLD1");

    // Card B answers the inventory, but its blocks cannot be read: Gcuid and Gcno still show card A.
    sim.putTag(kUidB);
    sim.setBeforeAnswer([this](int command) {
        sim.failBlock(command == platform::rfidwire::kIsoReadSingleBlock ? 0 : -1);
    });
    dialogs.answers = {platform::Answer::No};
    tick();
    EXPECT_EQ(dialogs.questions, QStringList{"登録済みです。学籍=0000000100で再書込みしますか。"});
    EXPECT_EQ(dialogs.defaultButtons, std::vector{platform::DefaultButton::No});
    EXPECT_EQ(screen.text1, "中断しました");
    EXPECT_EQ(screen.command5, "登録");
    EXPECT_FALSE(screen.timer1);
    EXPECT_EQ(screen.gcuid, kUidTextA);

    dialogs.answers = {platform::Answer::Yes};
    start("0000000100", "0000000300");
    tick();
    EXPECT_EQ(dialogs.questions.size(), 2);
    EXPECT_EQ(cardNumber(), "0000000100  ");
    EXPECT_EQ(guidOf("0000000100"), kUidTextB); // not A, which Gcuid showed
    EXPECT_EQ(storedUids(), 1);

    // Card B stays on the reader: it is the card written last, so the next student waits for a new card.
    sim.setBeforeAnswer({});
    const int writes = sim.writeCount();
    tick();
    EXPECT_EQ(screen.text1, prompt("0000000200", "井上花子"));
    EXPECT_EQ(sim.writeCount(), writes);
    EXPECT_EQ(cardNumber(), "0000000100  ");
}

// The office's first week, step by step: one card registered by hand, then a range run started with no
// card on the reader, a card check, and the run started again. No student of the range is passed over.
TEST_P(ContinuousIssueTest, AfterASingleRegistrationARangeRunGivesEveryStudentACardInOrder)
{
    addStudents({"2026001", "2026002", "2026003", "2026004"});
    registerByHand("2026001", kUidA);
    sim.takeTag();

    start("2026002", "2026004");
    tick(); // nothing on the reader: the run waits for a card, for the first student
    EXPECT_EQ(screen.text1, prompt("2026002", "学生2026002"));
    EXPECT_TRUE(screen.timer1);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    sim.putTag(kUidB);
    issuing.checkCard();
    issuing.pressCommand5(); // the run is cancelled ...
    EXPECT_EQ(screen.command5, "登録");
    start("2026002", "2026004"); // ... and started again
    tick();
    EXPECT_EQ(cardNumber(), "2026002  ");
    EXPECT_EQ(guidOf("2026002"), kUidTextB);
    for (const auto& [gno, uid, uidText] : {std::tuple{"2026003", kUidC, kUidTextC},
                                            std::tuple{"2026004", kUidD, kUidTextD}}) {
        sim.putTag(uid);
        tick();
        EXPECT_EQ(cardNumber(), QString::fromLatin1(gno) + "  ");
        EXPECT_EQ(guidOf(QString::fromLatin1(gno)), uidText);
    }
    tick();
    EXPECT_EQ(dialogs.messages, QStringList{"処理終了しました"});
    EXPECT_EQ(guidOf("2026001"), kUidTextA);
}

TEST_P(ContinuousIssueTest, ACardRegisteredByHandIsNotWrittenOverByARunStartedWhileItLiesThere)
{
    addStudents({"2026001", "2026002"});
    registerByHand("2026001", kUidA);
    start("2026002", "2026002");
    tick();
    EXPECT_EQ(cardNumber(), "2026001  ");
    EXPECT_EQ(screen.text1, prompt("2026002", "学生2026002"));
    sim.putTag(kUidB);
    tick();
    EXPECT_EQ(guidOf("2026002"), kUidTextB);
    EXPECT_EQ(guidOf("2026001"), kUidTextA);
}

// A card whose write fails leaves its student for the next card; a student whose number no card can
// take is told and passed over.
TEST_P(ContinuousIssueTest, AFailedCardLeavesItsStudentForTheNextCard)
{
    sql(ctx.master, "INSERT INTO 学生マスター (Gno, gname) VALUES ('0000000220', '木村'), "
                    "('00000002201', '十一桁')");
    sim.putTag(kUidA);
    sim.setBeforeAnswer([this](int command) {
        sim.failBlock(command == platform::rfidwire::kIsoWriteSingleBlock ? 2 : -1);
    });
    start("0000000200", "0000000250");
    tick();
    EXPECT_EQ(dialogs.messages, QStringList{"通信エラー"});
    tick(); // card A failed: the run waits for another card
    EXPECT_EQ(screen.text1, prompt("0000000200", "井上花子"));

    sim.setBeforeAnswer({});
    sim.putTag(kUidB);
    tick();
    EXPECT_EQ(guidOf("0000000200"), kUidTextB);
    sim.putTag(kUidC);
    tick();
    EXPECT_EQ(guidOf("0000000220"), kUidTextC);
    sim.putTag(kUidA);
    tick(); // 00000002201 cannot go on a tag: told, and the next student takes the card
    EXPECT_EQ(dialogs.messages.last(), "この学籍番号はカードに書き込めません");
    tick();
    EXPECT_EQ(guidOf("0000000250"), kUidTextA);
    EXPECT_EQ(guidOf("00000002201"), "");
}

VELMORA_ON_BOTH_ENGINES(ContinuousIssueTest);

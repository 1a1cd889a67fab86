// The reader/writer client against the simulator over TCP, and the pure rules around it (framing, tag
// layout, UID text, the reader setting).
#include "RfidSimulator.h"
#include "platform/RfidFrame.h"
#include "platform/RfidReaderWriter.h"
#include "routines/ReaderSetting.h"
#include "routines/TagLayout.h"
#include "FtpTestServer.h"
#include <gtest/gtest.h>

using namespace platform;
using rfidsim::RfidSimulator;

namespace {

// Eight bytes, the only UID length the bad-answer cases leave standing (seven and nine are
// refused). They are kept in the order the tag sends them, and UidText reverses them: 12 34 56 78
// 9A BC 04 E0 reads back as "E0 04 BC 9A 78 56 34 12 ".
const QByteArray kPartUid = QByteArray::fromHex("123456789ABC04E0"); // as the tag sends it

// Each test gets a fresh simulator and a client already linked to it on loopback. Every response
// the client raises is collected in `responses`.
class ReaderClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.isListening());
        // The tests read `responses` as soon as a call returns, so the handler has to run inside
        // the call. It must not run later from an event loop.
        client.setResponseHandler([this](const RfidResponse& response) { responses.push_back(response); });
        // This is an ASSERT, so a link that fails to open stops the test before any command goes
        // out.
        ASSERT_TRUE(client.OpenLink(QStringLiteral("127.0.0.1"), sim.port()));
    }
    // Returns the RfidError number the call throws, or 0 when it throws nothing. A test expecting
    // an error therefore fails against 0. Every thrown error must also carry text.
    int errorNumberOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const RfidError& error) {
            EXPECT_FALSE(error.text().isEmpty());
            return error.number();
        }
        return 0;
    }

    RfidSimulator sim;
    // The same value the timeout test restores with setTimeout after its 100 ms run.
    RfidReaderWriter client{2000};
    std::vector<RfidResponse> responses;
};

} // namespace

TEST_F(ReaderClientTest, InventoryReadAndWriteRaiseTheirResponsesDuringTheCall)
{
    sim.putTag(kPartUid);
    // One Inventory raises exactly one response, and that response carries the UID bytes as the
    // tag sent them.
    ASSERT_EQ(client.Inventory(), kRfidDone);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].SendCommand, kInventoryResponse);
    EXPECT_EQ(responses[0].InputUID, kPartUid);

    EXPECT_EQ(client.WriteSingleBlock(0, QStringLiteral("1234")), kRfidDone);
    EXPECT_EQ(client.WriteSingleBlock(2, QStringLiteral("9 ")), kRfidDone);
    // A text shorter than a block is padded with zero bytes to four. Reading it back gives "9 "
    // without the zeros.
    EXPECT_EQ(sim.blockBytes(2), QByteArray("9 \0\0", 4)); // short text: zero bytes after it
    EXPECT_EQ(client.ReadSingleBlock(0), kRfidDone);
    EXPECT_EQ(responses.back().SendCommand, kReadSingleBlockResponse);
    EXPECT_EQ(responses.back().InputData, "1234");
    EXPECT_EQ(client.ReadSingleBlock(2), kRfidDone);
    EXPECT_EQ(responses.back().InputData, "9 ");

    // The simulator records the signal codes in the order they were sent.
    client.SignalOutcome(8);
    client.SignalOutcome(0);
    EXPECT_EQ(sim.signalCodes(), (QList<int>{8, 0}));
}

TEST_F(ReaderClientTest, NoTagAndAFailingBlockAreResultCodesWithoutResponse)
{
    // A missing tag, a failing block and an out-of-range block come back as result codes, not
    // exceptions. The link stays open and no response is raised.
    EXPECT_EQ(client.Inventory(), kRfidNoTag);
    EXPECT_EQ(client.ReadSingleBlock(0), kRfidNoTag);
    EXPECT_EQ(client.WriteSingleBlock(0, QStringLiteral("1")), kRfidNoTag);
    sim.putTag(kPartUid);
    sim.failBlock(1);
    EXPECT_EQ(client.ReadSingleBlock(1), kRfidTagError);
    EXPECT_EQ(client.WriteSingleBlock(1, QStringLiteral("5678")), kRfidTagError);
    // kBlocks is one past the last block, so it is treated like a failing block.
    EXPECT_EQ(client.ReadSingleBlock(RfidSimulator::kBlocks), kRfidTagError); // no such block
    EXPECT_TRUE(responses.empty());
    EXPECT_EQ(sim.writeCount(), 0);
    EXPECT_TRUE(client.isOpen());
}

TEST_F(ReaderClientTest, ADroppedLinkIsAnErrorAndTheLinkCanBeOpenedAgain)
{
    sim.putTag(kPartUid);
    sim.dropLinkOnNextRequest();
    // A dropped link throws kLinkDropped and leaves the client closed. The next call, made without
    // reopening, throws kNotOpen.
    EXPECT_EQ(errorNumberOf([&] { client.Inventory(); }), RfidError::kLinkDropped);
    EXPECT_FALSE(client.isOpen());
    EXPECT_EQ(errorNumberOf([&] { client.Inventory(); }), RfidError::kNotOpen);
    ASSERT_TRUE(client.OpenLink(QStringLiteral("127.0.0.1"), sim.port()));
    EXPECT_EQ(client.Inventory(), kRfidDone);
    // Reopening makes a second connection to the simulator.
    EXPECT_EQ(sim.connectionCount(), 2);
}

TEST_F(ReaderClientTest, ASlowAnswerTimesOutAndIsPassedOverWhenItComesLate)
{
    sim.putTag(kPartUid);
    sim.setAnswerDelay(400);
    client.setTimeout(100);
    // The 400 ms answer delay is longer than the 100 ms timeout.
    EXPECT_EQ(errorNumberOf([&] { client.Inventory(); }), RfidError::kTimeout);
    EXPECT_FALSE(client.isOpen()); // a reader that missed its time is not trusted with the next command

    // Opened again, the reader answers as before.
    sim.setAnswerDelay(0);
    client.setTimeout(2000);
    ASSERT_TRUE(client.OpenLink(QStringLiteral("127.0.0.1"), sim.port()));
    sim.setBlockBytes(0, "ABCD");
    // The late answer to the timed-out Inventory must not be taken as this read's answer. The read
    // still sees the block's own bytes.
    ASSERT_EQ(client.ReadSingleBlock(0), kRfidDone);
    EXPECT_EQ(responses.back().InputData, "ABCD");
}

TEST_F(ReaderClientTest, WhatThePeerSendsIsCheckedBeforeUse)
{
    sim.putTag(kPartUid);
    // Builds a frame with the same encoder the client decodes with. Each case then breaks only the
    // one rule it names.
    const auto answer = [](quint8 sequence, quint8 status, const QByteArray& body) {
        return rfidwire::encodeFrame({sequence, status, body});
    };
    struct Case {
        const char* what;
        QByteArray raw;
        std::function<int(RfidReaderWriter&)> call;
    };
    // Each case is the first request on a fresh link, so its sequence number is 1.
    const std::vector<Case> cases = {
        {"UID of 7 bytes", answer(1, 0, QByteArray(2, '\0') + QByteArray(7, '\x11')),
         [](RfidReaderWriter& c) { return c.Inventory(); }},
        {"UID of 9 bytes", answer(1, 0, QByteArray(2, '\0') + QByteArray(9, '\x11')),
         [](RfidReaderWriter& c) { return c.Inventory(); }},
        {"block with a control character", answer(1, 0, QByteArray("\0" "12\n4", 5)),
         [](RfidReaderWriter& c) { return c.ReadSingleBlock(0); }},
        {"block with a byte after a zero", answer(1, 0, QByteArray("\0" "1\0" "34", 5)),
         [](RfidReaderWriter& c) { return c.ReadSingleBlock(0); }},
        {"block of 5 bytes", answer(1, 0, QByteArray("\0" "12345", 6)),
         [](RfidReaderWriter& c) { return c.ReadSingleBlock(0); }},
        {"block of non-ASCII bytes", answer(1, 0, QByteArray("\0\x93\xfa\x96\x7b", 5)),
         [](RfidReaderWriter& c) { return c.ReadSingleBlock(0); }},
        {"wrong check byte", answer(1, 0, QByteArray(10, '\0')).chopped(1) + QByteArray(1, '\x55'),
         [](RfidReaderWriter& c) { return c.Inventory(); }},
        {"no start byte", QByteArray("hello"), [](RfidReaderWriter& c) { return c.Inventory(); }},
        {"unknown status", answer(1, 9, {}), [](RfidReaderWriter& c) { return c.Inventory(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(client.OpenLink(QStringLiteral("127.0.0.1"), sim.port()));
        responses.clear();
        // The simulator sends these raw bytes in place of its next proper answer.
        sim.answerNextWith(c.raw);
        // Every malformed answer must throw kBadAnswer and raise no response.
        EXPECT_EQ(errorNumberOf([&] { c.call(client); }), RfidError::kBadAnswer);
        EXPECT_TRUE(responses.empty());
    }
}

TEST_F(ReaderClientTest, TextsThatDoNotFitABlockAreRefusedBeforeSending)
{
    sim.putTag(kPartUid);
    // Five characters are more than a four-byte block holds. Kanji are not ASCII, and a tab is a
    // control character. All three must be refused before anything is sent, so the write count
    // stays 0 and the link stays open.
    for (const QString& text : {QStringLiteral("12345"), QStringLiteral("学籍"), QStringLiteral("1\t2")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(errorNumberOf([&] { client.WriteSingleBlock(0, text); }), RfidError::kBadRequest);
    }
    EXPECT_EQ(sim.writeCount(), 0);
    EXPECT_TRUE(client.isOpen());
}

TEST(ReaderLink, OpenFailsWhenNothingListens)
{
    RfidReaderWriter client(1000);
    // freeLocalPort gives a port nothing listens on. OpenLink reports this by returning false, not
    // by throwing.
    EXPECT_FALSE(client.OpenLink(QStringLiteral("127.0.0.1"), static_cast<quint16>(freeLocalPort())));
    EXPECT_FALSE(client.isOpen());
}

TEST(TagLayout, NumberBlocksAndUidText)
{
    using tagwriter::TagBlocks;
    // The first and second blocks take characters 0–3 and 4–7. The third takes characters 8–9 plus
    // two spaces. So "12345" gives "1234", "5" and "  ".
    EXPECT_EQ(TagBlocks("2024000123"), (std::array<QString, 3>{"2024", "0001", "23  "}));
    EXPECT_EQ(TagBlocks("12345"), (std::array<QString, 3>{"1234", "5", "  "}));
    EXPECT_TRUE(tagwriter::FitsOnTag("2024000123"));
    // An empty number, eleven digits and full-width digits are all refused.
    for (const QString& number : {QString(), QStringLiteral("20240001234"), QStringLiteral("２０２４")})
        EXPECT_FALSE(tagwriter::FitsOnTag(number)) << number.toStdString();

    const QString uid = tagwriter::UidText(kPartUid);
    EXPECT_EQ(uid, "E0 04 BC 9A 78 56 34 12 ");
    // Eight bytes at three characters each (two hex digits and a space) make 24.
    EXPECT_EQ(uid.size(), 24);
}

TEST(ReaderSetting, AddressesOfTheSchoolNetworkOnly)
{
    using tagwriter::parseReaderAddress;
    // Accepted are loopback and the private ranges 10/8, 172.16/12 and 192.168/16. The port
    // defaults to 10777 and must be 1–65535. Only the first line counts, with its line break
    // stripped.
    const struct {
        const char* text;
        const char* host; // nullptr: refused
        quint16 port;
    } cases[] = {
        {"192.168.1.50", "192.168.1.50", 10777},
        {"10.0.0.7\r\n", "10.0.0.7", 10777},
        {"172.20.1.1:10800", "172.20.1.1", 10800},
        {"127.0.0.1:4000\r\nsecond line", "127.0.0.1", 4000},
        {"8.8.8.8", nullptr, 0},       // public
        {"172.32.0.1", nullptr, 0},    // just outside 172.16/12
        {"192.168.1", nullptr, 0},     // short form
        {"reader.local", nullptr, 0},  // names are not taken
        {"192.168.1.50:0", nullptr, 0},
        {"192.168.1.50:70000", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.host) {
            const tagwriter::ReaderAddress address = parseReaderAddress(QString::fromLatin1(c.text));
            EXPECT_EQ(address.host, c.host);
            EXPECT_EQ(address.port, c.port);
        } else {
            // Every refusal must throw a Failure with kReaderSettingMalformed. An address that is
            // taken is reported as a test failure.
            try {
                parseReaderAddress(QString::fromLatin1(c.text));
                ADD_FAILURE() << "taken";
            } catch (const Failure& failure) {
                EXPECT_EQ(failure.message(), tagwriter::kReaderSettingMalformed);
            }
        }
    }
}

/*
 * Covers the text-file layer in CP932 and UTF-16LE: writeTextFile and encodeLines turn lines into
 * bytes, and readTextLines and decodeLines split bytes back into numbered line records. A line
 * that cannot be decoded, or that holds a CR not ending it, stays in the list with its decoded
 * flag cleared and empty text. The read does not fail on it. Only unencodable output and
 * unreadable files throw Failure.
 */
#include "platform/TextFile.h"
#include "ImportFileBytes.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;
using importfiles::utf16Units;

TEST(TextFile, Cp932RoundTripWithCrlf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("出席データ.txt"));
    // The empty last line must come back as a third line of its own, so the reader keeps it rather
    // than treating it as the end of the file.
    const QStringList lines = {QStringLiteral("出席データ ｷｬﾝｾﾙ ① ～"), QStringLiteral("20240513085959,1001,A01"), QString()};
    writeTextFile(path, lines, TextEncoding::Cp932);
    const QByteArray bytes = readFileBytes(path);
    EXPECT_TRUE(bytes.contains("\r\n"));
    EXPECT_TRUE(bytes.startsWith("\x8F\x6F\x90\xC8")); // 出席 in CP932
    const auto read = readTextLines(path, TextEncoding::Cp932);
    ASSERT_EQ(read.size(), 3u);
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_TRUE(read[i].decoded);
        EXPECT_EQ(read[i].text, lines[static_cast<int>(i)]);
        // Line numbers start at 1.
        EXPECT_EQ(read[i].number, static_cast<int>(i) + 1);
    }
}

TEST(TextFile, LineEndsAndUndecodableLines)
{
    // LF only, CRLF, a final line without end, and one line of bytes that are not CP932.
    const QByteArray bytes = QByteArray("a\nb\r\n") + QByteArray("\x81\x20\xFF", 3) + "\nlast";
    // Four lines come back: the undecodable third keeps its place, and the final line without an
    // end still counts.
    const auto lines = decodeLines(bytes, TextEncoding::Cp932);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "a");
    EXPECT_EQ(lines[1].text, "b");
    EXPECT_FALSE(lines[2].decoded);
    EXPECT_EQ(lines[3].text, "last");
    // Empty input gives no lines at all, not one empty line.
    EXPECT_TRUE(decodeLines(QByteArray(), TextEncoding::Cp932).empty());
}

TEST(TextFile, Utf16WithByteOrderMark)
{
    const QByteArray bytes = encodeLines({QStringLiteral("学籍番号,氏名"), QStringLiteral("1001,山田")}, TextEncoding::Utf16LE);
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    const auto lines = decodeLines(bytes, TextEncoding::Utf16LE);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].text, QStringLiteral("1001,山田"));
}

TEST(TextFile, UnencodableTextFailsWithoutWritingAnything)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.csv");
    EXPECT_THROW(writeTextFile(path, {QStringLiteral("ok"), QStringLiteral("😀")}, TextEncoding::Cp932), Failure);
    EXPECT_FALSE(QFile::exists(path));
    // A missing file throws rather than reading as empty bytes.
    EXPECT_THROW(readFileBytes(dir.filePath("missing.txt")), Failure);
}

// Pure ASCII lines take a shorter road than lines with Japanese text: both must read every byte alike.
TEST(TextFile, AsciiBytesDecodeAsTheyDoBesideJapaneseText)
{
    QByteArray ascii;
    for (int c = 0; c < 0x80; ++c)
        ascii += static_cast<char>(c);
    const QByteArray kanji("\x8F\x6F", 2); // 出
    const auto alone = decodeCp932(ascii);
    const auto beside = decodeCp932(ascii + kanji);
    ASSERT_TRUE(alone && beside);
    // All 128 single bytes, control characters included, decode one to one into 128 characters.
    EXPECT_EQ(alone->size(), 0x80);
    EXPECT_EQ(*alone + QStringLiteral("出"), *beside);
    // One undecodable pair anywhere leaves the whole decode empty, even after valid ASCII.
    EXPECT_FALSE(decodeCp932(QByteArray("1001,\x81\x20", 7)).has_value());
}

// A surrogate without its partner, or a CR that ends no line (a file with CR-only line ends), is no line of
// text: the line that holds it is not decoded, whatever the encoding.
TEST(TextFile, BrokenSurrogatesAndCarriageReturnsInsideALineAreNotText)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
        std::vector<bool> decoded;     // per line
        std::vector<bool> strayReturn; // per line
    };
    // In the CRLF case the bytes split into a, then b CR c, then d CR, and the last two hold a CR
    // that ends nothing. The last case shows that undecodable bytes win over the stray CR flag.
    const Case cases[] = {
        {"lone high surrogate", utf16Units({u'a', u'\n', 0xD800, u'x', u'\r', u'\n', u'b'}), TextEncoding::Utf16LE,
         {true, false, true}, {false, false, false}},
        {"lone low surrogate", utf16Units({0xDC00, u'\n'}), TextEncoding::Utf16LE, {false}, {false}},
        {"high surrogate at the end", utf16Units({u'a', 0xD83D}), TextEncoding::Utf16LE, {false}, {false}},
        {"surrogate pair", utf16Units({u'a', 0xD83D, 0xDE00, u'\r', u'\n'}), TextEncoding::Utf16LE, {true}, {false}},
        {"CR-only line ends, UTF-16", utf16Units({u'1', u'\r', u'2', u'\r'}), TextEncoding::Utf16LE, {false}, {true}},
        {"CR-only line ends, CP932", QByteArray("1001,a\r1002,b\r"), TextEncoding::Cp932, {false}, {true}},
        {"CR inside a CRLF file", QByteArray("a\r\nb\rc\r\nd\r\r\n"), TextEncoding::Cp932, {true, false, false},
         {false, true, true}},
        {"bad bytes before a CR", QByteArray("\x81\x20\rb\n"), TextEncoding::Cp932, {false}, {false}},
    };
    for (const Case& c : cases) {
        const auto lines = decodeLines(c.bytes, c.encoding);
        ASSERT_EQ(lines.size(), c.decoded.size()) << c.name;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].decoded, c.decoded[i]) << c.name << " line " << i + 1;
            EXPECT_EQ(lines[i].strayCarriageReturn, c.strayReturn[i]) << c.name << " line " << i + 1;
            if (!lines[i].decoded) {
                // An undecoded line carries no partial text.
                EXPECT_TRUE(lines[i].text.isEmpty()) << c.name << " line " << i + 1;
            }
        }
    }
    // A valid pair at the very end, with no line end after it, decodes to one character following
    // the a.
    EXPECT_EQ(decodeLines(utf16Units({u'a', 0xD83D, 0xDE00}), TextEncoding::Utf16LE).front().text, QStringLiteral("a😀"));
}

// The students of a range and their cards printed to a PDF file, read back as text.
#include "CardprintFixture.h"
#include "common/StudentNumberRange.h"
#include "windows/CardLayout.h"
#include <QPrinter>
#include <gtest/gtest.h>

using namespace cardprint;

namespace {

// The student numbers in the order StudentsInRange gave them, so a comparison checks order as well
// as membership.
QStringList numbers(const std::vector<common::StudentEntry>& students)
{
    QStringList list;
    for (const auto& student : students)
        list << student.gno;
    return list;
}

class CardSheetTest : public CardprintTest {};

} // namespace

// Numbers compare as text and both ends are included. Since "0000000300" sorts before "1", the
// range 1 to 3 holds only 2024000123, and empty or reversed ends hold nobody.
TEST_P(CardSheetTest, TheStudentsOfARangeByNumber)
{
    const struct {
        const char* first;
        const char* last;
        QStringList expected;
    } cases[] = {
        {"0000000000", "9999999999",
         {"0000000100", "0000000110", "0000000120", "0000000200", "0000000250", "0000000300", "2024000123"}},
        {"", "", {}},                                           // boxes never confirmed
        {"0000000200", "0000000300", {"0000000200", "0000000250", "0000000300"}}, // both ends included
        {"0000000150", "0000000260", {"0000000200", "0000000250"}}, // ends that are no student
        {"0000000300", "0000000200", {}},
        {"1", "3", {"2024000123"}}, // compared as text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " - " + c.last);
        EXPECT_EQ(numbers(common::StudentsInRange(ctx.master, c.first, c.last)), c.expected);
    }
}

TEST_P(CardSheetTest, EveryCardOfTheRangeIsPrintedInNumberOrder)
{
    // The cards go to a high-resolution A4 PDF in the fixture's folder, which pdftotext then reads
    // back.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath());
    printer.setPageSize(QPageSize(QPageSize::A4));
    PrintCards(printer, common::StudentsInRange(ctx.master, "0000000000", "9999999999"));

    const QString text = pdfText(pdfPath());
    // The seven students, stored out of order, come out sorted by number.
    EXPECT_EQ(cardsInText(text),
              (QStringList{"0000000100 青木一郎", "0000000110 太田進", "0000000120 石田陽", "0000000200 井上花子",
                           "0000000250 上田健", "0000000300 小川実", "2024000123 江藤さくら"}));
    // The title appears once per card.
    EXPECT_EQ(text.count(kCardTitle), 7);
    // pdftotext ends each page with a form feed, so two or more of them mean at least two pages.
    EXPECT_GE(text.count(QLatin1Char('\f')), 2); // the cards run over more than one page
}

TEST_P(CardSheetTest, ARangeWithoutStudentsPrintsNoCard)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath());
    // Empty ends give no students, and the PDF carries neither a card title nor a card line.
    PrintCards(printer, common::StudentsInRange(ctx.master, "", ""));
    const QString text = pdfText(pdfPath());
    EXPECT_FALSE(text.contains(kCardTitle));
    EXPECT_TRUE(cardsInText(text).isEmpty());
}

VELMORA_ON_BOTH_ENGINES(CardSheetTest);

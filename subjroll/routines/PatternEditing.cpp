/*
 * Checks the editor's typed values before an output pattern is stored or deleted. Both operations
 * first pass through changeablePatternNumber, which tells the user why a number is refused, and
 * each result names the box that should take the focus next.
 */
#include "PatternEditing.h"
#include "platform/Dialogs.h"

namespace subjroll {

namespace {

// The number checks 更新 and 削除 share; nullopt after a refusal has been told.
std::optional<int> changeablePatternNumber(const QString& text)
{
    const std::optional<int> number = typedPatternNumber(text);
    if (!number) {
        platform::showMessage(kNotNumberMessage);
        return std::nullopt;
    }
    // The standard pattern is refused after parsing, so "01" or "1.0" is refused as pattern 1 too.
    if (*number == kStandardPattern) {
        platform::showMessage(kStandardProtectedMessage);
        return std::nullopt;
    }
    return number;
}

} // namespace

PatternEditEnd SavePattern(const QSqlDatabase& master, const PatternBoxes& boxes)
{
    const std::optional<int> number = changeablePatternNumber(boxes.number);
    if (!number)
        return {false, PatternBox::Number};
    const PatternBox headingBoxes[] = {PatternBox::Heading1, PatternBox::Heading2, PatternBox::Heading3};
    // Headings are checked in order, so with the second and third both empty the focus goes to
    // Heading2. A heading of spaces only is not empty and passes.
    for (int i = 0; i < 3; ++i) {
        if (boxes.headings[i].isEmpty()) {
            platform::showMessage(kHeadingRequiredMessage);
            return {false, headingBoxes[i]};
        }
    }
    storePattern(master, {*number, boxes.name, boxes.texts, boxes.headings});
    platform::showMessage(kSavedMessage);
    return {true, PatternBox::Number};
}

PatternEditEnd DeletePattern(const QSqlDatabase& master, const QString& numberText)
{
    const std::optional<int> number = changeablePatternNumber(numberText);
    if (!number)
        return {false, PatternBox::Number};
    if (deletePatternRows(master, *number) == 0) {
        platform::showMessage(kNothingDeletedMessage);
        return {false, PatternBox::Number};
    }
    platform::showMessage(kDeletedMessage);
    return {true, PatternBox::Number};
}

} // namespace subjroll

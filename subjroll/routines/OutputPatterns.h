#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The output patterns of 外部出力パターン: the headings of the pattern CSV's three leading columns and the
// text written for each judgement. Pattern 1 is the standard pattern, prepared at installation and never
// changed or deleted here.
namespace subjroll {

constexpr int kStandardPattern = 1;

struct OutputPattern {
    int number = 0;
    QString name;
    std::array<QString, 5> texts;    // pt_0 .. pt_4, by judgement code; "" when unset
    std::array<QString, 3> headings; // pt_h1 .. pt_h3; "" when unset
};

// One item per pattern, ordered by number: number, "-", name.
QStringList patternPickerItems(const QSqlDatabase& master);
// The pattern number of a picker text (the text before the first "-"); nullopt when it is no whole number.
std::optional<int> pickerPatternNumber(const QString& pickerText);
// A typed pattern number: any text that reads as a whole number ("7", "07", "7.0"); nullopt otherwise.
std::optional<int> typedPatternNumber(const QString& text);

bool anyPatternExists(const QSqlDatabase& master);
std::optional<OutputPattern> findPattern(const QSqlDatabase& master, int number);
// The preferred pattern when it exists, else the one with the lowest number; nullopt for an empty table.
std::optional<int> patternToOpen(const QSqlDatabase& master, std::optional<int> preferred);

// The caption of the spare-field heading: "予備" without a settings row, else yobin ("" when unset).
QString spareFieldCaption(const QSqlDatabase& master);
// h1, h2, h3 of the settings row; "" when unset or without a row.
std::array<QString, 3> defaultHeadings(const QSqlDatabase& master);

// Updates the pattern of that number, or adds it when missing.
void storePattern(const QSqlDatabase& master, const OutputPattern& pattern);
// Deletes every row of that number; returns how many there were.
int deletePatternRows(const QSqlDatabase& master, int number);

} // namespace subjroll

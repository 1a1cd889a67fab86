#pragma once
#include "OutputPatterns.h"

// The checks and stores of the pattern editor パターン追加; the refusals are told through the dialog seam.
namespace subjroll {

inline const QString kNotNumberMessage = QStringLiteral("パターン№は数字で入力してください");
inline const QString kLookupNotNumberMessage = QStringLiteral("バターン№は、数字です");
inline const QString kStandardProtectedMessage = QStringLiteral("標準は変更できません");
inline const QString kHeadingRequiredMessage = QStringLiteral("項目名は必ず入力してください");
inline const QString kSavedMessage = QStringLiteral("更新しました");
inline const QString kDeletedMessage = QStringLiteral("削除しました");
inline const QString kNothingDeletedMessage = QStringLiteral("該当するパターンはありません");

// What the editor's boxes hold.
struct PatternBoxes {
    QString number;
    QString name;
    std::array<QString, 5> texts;
    std::array<QString, 3> headings;
};

// Where the focus goes after an operation.
enum class PatternBox { Number, Name, Heading1, Heading2, Heading3 };

struct PatternEditEnd {
    bool done = false; // stored or deleted
    PatternBox focus = PatternBox::Number;
};

// 更新: a whole number other than 1 ("01" and "1.0" are 1 too) and three headings that are not empty.
PatternEditEnd SavePattern(const QSqlDatabase& master, const PatternBoxes& boxes);
// 削除: the same number checks; says "削除しました" only when a pattern was deleted.
PatternEditEnd DeletePattern(const QSqlDatabase& master, const QString& numberText);

} // namespace subjroll

#pragma once

class QAbstractButton;
class QLabel;

namespace common::ui {

// An instruction line whose run of ideographic blanks (U+3000) stands for a button: the button is kept over
// that run whenever the label is laid out, so that the clerk reads the sentence with the button in its place.
// The button must be a sibling of the label and stay out of any layout; the label becomes left-aligned and at
// least as tall as the button.
void placeButtonOverBlank(QLabel* label, QAbstractButton* button);

} // namespace common::ui

#pragma once

namespace common::ui {

// Loads Qt's own Japanese texts (qtbase_ja: the standard buttons, the file dialog, the input box), so that
// every window is Japanese whatever the machine's language. Every program's main() calls it once, right
// after it makes its application object. False when the translation files are not installed; the
// windows then keep Qt's English texts.
bool loadQtTranslations();

} // namespace common::ui

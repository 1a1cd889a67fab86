#pragma once
#include <QApplication>
#include <QByteArray>

namespace common::ui {

namespace detail {
// Made before the application object: Qt reads the machine's locale, whose date forms its own file
// dialog shows, from the environment once, while the application object is made.
class JapaneseLocaleEnvironment {
protected:
    JapaneseLocaleEnvironment();
    // Puts the environment back as it was, for the C library and for the programs this one starts.
    void restoreEnvironment();

private:
    QByteArray m_previous;
    bool m_wasSet = false;
};
} // namespace detail

// The application object of every program: its windows speak Japanese whatever the machine's language
// says. Qt's own texts (the standard buttons, the file dialog, the input box) come from Qt's Japanese
// translations, and dates, numbers and sizes take the Japanese forms, in Qt's own dialogs too. Without
// the translation files the windows keep Qt's English texts.
class JapaneseApplication : private detail::JapaneseLocaleEnvironment, public QApplication {
public:
    JapaneseApplication(int& argc, char** argv);
};

} // namespace common::ui

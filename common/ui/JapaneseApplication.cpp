#include "JapaneseApplication.h"
#include "platform/QtDialogs.h"
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>

namespace common::ui {

namespace {

const char* const kLocaleVariable = "LC_ALL";
const char* const kJapaneseLocale = "ja_JP.UTF-8";

void loadQtTranslations(QApplication& application)
{
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(translator))
        delete translator;
}

} // namespace

namespace detail {

JapaneseLocaleEnvironment::JapaneseLocaleEnvironment()
    : m_previous(qgetenv(kLocaleVariable)), m_wasSet(qEnvironmentVariableIsSet(kLocaleVariable))
{
    qputenv(kLocaleVariable, kJapaneseLocale);
}

void JapaneseLocaleEnvironment::restoreEnvironment()
{
    if (m_wasSet)
        qputenv(kLocaleVariable, m_previous);
    else
        qunsetenv(kLocaleVariable);
    // The C library takes the environment's own locale again, as the application object would have set it.
    std::setlocale(LC_ALL, "");
}

} // namespace detail

JapaneseApplication::JapaneseApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    restoreEnvironment();
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    loadQtTranslations(*this);
    platform::useQtDialogs();
}

} // namespace common::ui

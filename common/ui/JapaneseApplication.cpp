#include "JapaneseApplication.h"
#include "platform/QtDialogs.h"
#include "platform/QtTurnWait.h"
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#ifdef VELMORA_OPENING_EXIT
#include <QEvent>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#endif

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

#ifdef VELMORA_OPENING_EXIT
// Built into the benchmark's programs only: with VELMORA_EXIT_WHEN_OPEN set, the program ends as soon as
// its first window has painted, writing the windows then open, so that the benchmark measures the opening
// (start, connections, loading, first paint) and nothing after it.
class ExitWhenOpen : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Queued, so that the window and its children finish painting first.
        if (event->type() == QEvent::Paint && object->isWidgetType() && static_cast<QWidget*>(object)->isWindow())
            QMetaObject::invokeMethod(this, &ExitWhenOpen::exitNow, Qt::QueuedConnection);
        return false;
    }

private:
    void exitNow()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            const auto* box = qobject_cast<QMessageBox*>(window);
            std::printf("opened: %s %s %s\n", window->metaObject()->className(), qPrintable(window->objectName()),
                        box ? qPrintable(box->text()) : "");
        }
        std::fflush(stdout);
        std::_Exit(0);
    }
};
#endif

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
    platform::useBusyCursorForTurns();
#ifdef VELMORA_OPENING_EXIT
    if (qEnvironmentVariableIsSet("VELMORA_EXIT_WHEN_OPEN"))
        installEventFilter(new ExitWhenOpen(this));
#endif
}

} // namespace common::ui

#include "RecordCard.h"
#include "common/ProgramLog.h"
#include "RecordCardWindow.h"
#include "common/StudentNames.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Values.h"
#include "platform/WindowPlacement.h"
#include "routines/CardSelection.h"
#include <QPointer>

namespace recordcard {

namespace {

// The card exists once per program.
QPointer<RecordCardWindow>& openCard()
{
    static QPointer<RecordCardWindow> card;
    return card;
}

} // namespace

void showRecordCard(common::AppContext& context, const QString& studentNumber, QWidget* /*parent*/)
{
    // The card is not a child of the caller's window: it stays open when that window closes.
    QPointer<RecordCardWindow>& card = openCard();
    if (card && card->shownStudentNo() == studentNumber) {
        card->raise();
        card->activateWindow();
        return;
    }
    QString name;
    try {
        name = common::StudentNames(context.master).nameOf(studentNumber);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return;
    }
    CardSelection& selection = cardSelection();
    if (card) {
        // Another student while the card is open: keep what was typed for the shown student under his own
        // number, then show the new one from today's entry on.
        card->saveShownEntry();
        selection.studentNo = studentNumber;
        selection.studentName = name;
        selection.entryDate = platform::values::toShortDate(platform::Clock::today());
        card->openForSelection();
        card->raise();
        card->activateWindow();
        return;
    }
    selection.studentNo = studentNumber;
    selection.studentName = name;
    card = new RecordCardWindow(context);
    card->openForSelection();
    platform::CenterForm(card);
    card->show();
}

} // namespace recordcard

// The continuous issue of CardIssuing: Command5 and the step that Timer1 runs each second.
#include "CardIssuing.h"
#include "common/ProgramLog.h"
#include "common/StudentNumberRange.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Values.h"
#include "common/schema/Names.h"

namespace tagwriter {

namespace {

// The student after `after` (strictly above it), or from `from` on (not below it), by number as text.
std::optional<common::StudentEntry> nextStudent(const QSqlDatabase& master, const QString& bound, bool strictlyAbove)
{
    const QString sql = strictlyAbove
                            ? QStringLiteral("SELECT Gno, gname FROM 学生マスター WHERE Gno > ? ORDER BY Gno LIMIT 1")
                            : QStringLiteral("SELECT Gno, gname FROM 学生マスター WHERE Gno >= ? ORDER BY Gno LIMIT 1");
    QSqlQuery query = platform::runSql(master, sql, {bound});
    if (!query.next())
        return std::nullopt;
    return common::StudentEntry{platform::fieldText(query, common::col::Gno),
                                platform::fieldText(query, common::col::gname)};
}

} // namespace

Ending CardIssuing::pressCommand5()
{
    if (!openReaderLink())
        return Ending::CloseToLauncher;
    if (screen.command5 == kCaptionCancel) {
        screen.command5 = kCaptionStart;
        screen.text1.clear();
        screen.timer1 = false;
        return Ending::Stay;
    }
    if (platform::values::isNumber(screen.fgno) && platform::values::isNumber(screen.tgno)
        && platform::values::compareText(screen.fgno, screen.tgno) <= 0) {
        // A run started again from the same first number goes on after the student taken last; a start
        // from another first number is a new run and begins there.
        if (m_runFirst != screen.fgno)
            m_lastIssuedGno.clear();
        m_runFirst = screen.fgno;
        screen.timer1 = true;
        return Ending::Stay;
    }
    screen.text1 = kGiveRange;
    screen.gcuid.clear();
    m_lastIssuedGno.clear();
    screen.focus = Control::FGno;
    return Ending::Stay;
}

Ending CardIssuing::runIssueStep()
{
    screen.timer1 = false;
    std::optional<common::StudentEntry> student;
    try {
        student = m_lastIssuedGno.isEmpty() ? nextStudent(m_master, screen.fgno, false)
                                            : nextStudent(m_master, m_lastIssuedGno, true);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return Ending::Stay;
    }
    if (!student || platform::values::compareText(student->gno, screen.tgno) > 0) {
        platform::showMessage(kRunFinished);
        screen.command5 = kCaptionStart;
        return Ending::Stay;
    }
    screen.text1 = QStringLiteral("学籍=%1 氏名=%2 のカードをセットしてください").arg(student->gno, student->name);

    const Ending checked = checkCard();
    if (checked != Ending::Stay)
        return checked;
    if (m_cardUid.isEmpty())
        return Ending::Stay; // no tag has answered since the program started
    screen.command5 = kCaptionCancel;
    if (!m_inventoryDone || m_cardUid == m_lastWrittenUid) {
        // No card answers, or the card written last still does: wait for the next card.
        screen.timer1 = true;
        return Ending::Stay;
    }
    if (screen.gcuid == m_lastWrittenUid && !screen.gcno.isEmpty()) {
        const QString question = QStringLiteral("登録済みです。学籍=%1で再書込みしますか。").arg(student->gno);
        if (!platform::askYesDefaultNo(question)) {
            screen.text1 = kRunRefused;
            screen.command5 = kCaptionStart;
            return Ending::Stay;
        }
    }
    screen.text1.clear();
    screen.gna = student->name;
    screen.gno = student->gno;
    // The card that answered this step is the one written; its UID is remembered and stored, whatever
    // Gcuid still shows from an earlier check.
    const QString writtenUid = m_cardUid;
    try {
        m_reader->SignalOutcome(kSignalDone);
    } catch (const platform::RfidError& error) {
        showReaderError(error);
    }
    if (!openReaderLink())
        return Ending::CloseToLauncher;
    const Registration registration = registerInto(writtenUid);
    // A card written or tried is not taken again; the next step waits for another one.
    if (registration != Registration::StudentRefused)
        m_lastWrittenUid = writtenUid;
    // Only a student whose card was written is done: one whose card failed gets the next card.
    if (registration != Registration::CardNotWritten)
        m_lastIssuedGno = student->gno;
    screen.timer1 = true;
    return Ending::Stay;
}

} // namespace tagwriter

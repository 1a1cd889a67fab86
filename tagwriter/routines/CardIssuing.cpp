/*
 * Issues student cards with an RFID reader-writer and the student master database. checkCard opens
 * the reader link if needed, takes the card UID by inventory and reads kNumberBlocks blocks, then
 * fills the screen fields. registerCard writes the number from screen.gno onto that card and
 * stores the UID in 学生マスター. Reader responses reach onResponse, which sets m_cardUid and
 * m_cardData, and each step reads those members right after its reader call. The enter methods
 * look up the typed numbers and move screen.focus. The reader is created on first need and
 * released by closeReader, which the destructor also calls.
 */
#include "CardIssuing.h"
#include "common/ProgramLog.h"
#include "ReaderSetting.h"
#include "TagLayout.h"
#include "common/StudentNumberRange.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "common/DatabaseLocations.h"

namespace tagwriter {

CardIssuing::CardIssuing(const QSqlDatabase& master) : m_master(master) {}

CardIssuing::~CardIssuing() { closeReader(); }

void CardIssuing::setReaderTimeout(int milliseconds)
{
    // The timeout is kept so that a reader created later gets it; a reader that already exists
    // takes it now.
    m_timeoutMs = milliseconds;
    if (m_reader)
        m_reader->setTimeout(milliseconds);
}

void CardIssuing::onResponse(const platform::RfidResponse& response)
{
    // An inventory response updates the UID and a block read updates the data; any other response
    // is ignored.
    if (response.SendCommand == platform::kInventoryResponse)
        m_cardUid = UidText(response.InputUID);
    else if (response.SendCommand == platform::kReadSingleBlockResponse)
        m_cardData = response.InputData;
}

void CardIssuing::showReaderError(const platform::RfidError& error)
{
    platform::showError(QStringLiteral("エラーコード：%1\n%2").arg(error.number()).arg(error.text()));
}

bool CardIssuing::openReaderLink()
{
    // LinkOpened: the reader object exists and its link is open. A link the reader dropped is opened again.
    if (m_reader && m_reader->isOpen())
        return true;
    // A failed OpenLink shows kLinkFailed; a Failure thrown while reading the address or building
    // the reader shows its message with advice instead.
    QString failure = kLinkFailed;
    try {
        const ReaderAddress address = readReaderAddress(common::dataFolder());
        m_reader = std::make_unique<platform::RfidReaderWriter>(m_timeoutMs);
        m_reader->setResponseHandler([this](const platform::RfidResponse& response) { onResponse(response); });
        if (m_reader->OpenLink(address.host, address.port))
            return true;
    } catch (const platform::Failure& setting) {
        failure = setting.message() + QStringLiteral("\n環境を確認してください");
    }
    // The failed reader is dropped, so the next call builds a new one.
    m_reader.reset();
    platform::showMessage(failure);
    return false;
}

void CardIssuing::closeReader()
{
    if (!m_reader)
        return;
    try {
        m_reader->CloseLink();
    } catch (const platform::Failure& failure) {
        // The link is dropped all the same; the reason is kept in the log.
        common::logFailure(failure.message());
    }
    // The reader is dropped even when CloseLink threw.
    m_reader.reset();
}

Ending CardIssuing::checkCard()
{
    if (!openReaderLink())
        return Ending::CloseToLauncher;
    // Cleared so that a success from an earlier check cannot carry over.
    m_inventoryDone = false;
    m_readDone = false;
    try {
        if (m_reader->Inventory() == platform::kRfidDone)
            m_inventoryDone = true;
        QString texts;
        int blocksRead = 0;
        for (int block = 0; block < kNumberBlocks; ++block) {
            // The first failed read ends the loop, so blocksRead falls short of kNumberBlocks and
            // m_readDone stays false.
            if (m_reader->ReadSingleBlock(block) != platform::kRfidDone)
                break;
            texts += m_cardData;
            ++blocksRead;
        }
        if (blocksRead == kNumberBlocks) {
            // m_cardData now holds all blocks joined in order instead of the last block alone.
            m_cardData = texts;
            m_readDone = true;
        }
    } catch (const platform::RfidError& error) {
        showReaderError(error);
        return Ending::Close;
    }
    // The screen changes only when both steps succeeded; a failed check returns Stay without any
    // message. Empty card data leaves the previous gcno in place.
    if (m_inventoryDone && m_readDone) {
        screen.gcuid = m_cardUid;
        if (!m_cardData.isEmpty())
            screen.gcno = m_cardData;
        screen.focus = Control::Gno;
    }
    return Ending::Stay;
}

Ending CardIssuing::registerCard()
{
    if (!openReaderLink())
        return Ending::CloseToLauncher;
    // The UID is taken from the screen before registering, as the card that was checked.
    const QString uid = screen.gcuid;
    // A continuous issue started next must not write over the card just registered while it lies there.
    if (registerInto(uid) == Registration::Written)
        m_lastWrittenUid = uid;
    return Ending::Stay;
}

CardIssuing::Registration CardIssuing::registerInto(const QString& expectedUid)
{
    // A UID shorter than two characters means no card has been checked.
    if (screen.gcuid.size() < 2) {
        platform::showMessage(kCheckFirst);
        screen.focus = Control::Command2;
        return Registration::CardNotWritten;
    }
    const QString number = screen.gno;
    // The student is looked up before anything is written, so an unknown number leaves the card as it was.
    std::optional<common::StudentEntry> student;
    try {
        student = common::FindStudent(m_master, number);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return Registration::CardNotWritten;
    }
    if (!student) {
        platform::showMessage(kCannotUpdate);
        return Registration::StudentRefused;
    }
    if (!FitsOnTag(number)) {
        platform::showMessage(kNumberNotForTag);
        return Registration::StudentRefused;
    }
    try {
        // The card on the reader now must be the one that was checked: a card laid on since then would get
        // the number while the checked card's UID went to the student.
        int result = m_reader->Inventory();
        if (result == platform::kRfidDone && m_cardUid != expectedUid) {
            platform::showMessage(kSwappedCard);
            screen.focus = Control::Command2;
            return Registration::CardNotWritten;
        }
        const auto blocks = TagBlocks(number);
        // Writing stops at the first block that does not succeed.
        for (int block = 0; block < kNumberBlocks && result == platform::kRfidDone; ++block)
            result = m_reader->WriteSingleBlock(block, blocks[block]);
        if (result == platform::kRfidNoTag) {
            m_reader->SignalOutcome(kSignalNoAnswer);
            platform::showMessage(kNoTagAnswer);
            return Registration::CardNotWritten;
        }
        if (result != platform::kRfidDone) {
            platform::showMessage(kCommunicationError);
            return Registration::CardNotWritten;
        }
    } catch (const platform::RfidError& error) {
        showReaderError(error);
        return Registration::CardNotWritten;
    }
    try {
        // The UID and the number are bound in that order to the two placeholders.
        const QSqlQuery update = platform::runSql(m_master, QStringLiteral("UPDATE 学生マスター SET Guid = ? WHERE Gno = ?"),
                                                  {expectedUid, number});
        // No matching row leaves the card written but the UID not stored, so the result is still
        // Written.
        if (update.numRowsAffected() < 1) {
            platform::showMessage(kCannotUpdate);
            return Registration::Written;
        }
    } catch (const platform::Failure& failure) {
        common::reportFailureAs(kUidNotStored, failure.message());
        return Registration::Written;
    }
    try {
        m_reader->SignalOutcome(kSignalDone);
    } catch (const platform::RfidError& error) {
        showReaderError(error); // the card is written and its UID stored all the same
    }
    // The screen is cleared only after a full success, ready for the next card.
    screen.gcno.clear();
    screen.gcuid.clear();
    screen.gno.clear();
    screen.gna.clear();
    screen.focus = Control::Command2;
    return Registration::Written;
}

void CardIssuing::enterGno()
{
    std::optional<common::StudentEntry> student;
    try {
        student = common::FindStudent(m_master, screen.gno);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        screen.focus = Control::Gno;
        return;
    }
    if (!student) {
        platform::showMessage(kWrongNumber);
        screen.focus = Control::Gno;
        return;
    }
    // A known number shows the name and moves on to Command3; an unknown one keeps the focus on
    // Gno.
    screen.gna = student->name;
    screen.focus = Control::Command3;
}

namespace {
// The first range box maps to FGno, and any other box to TGno.
Control toControl(common::RangeBox box) { return box == common::RangeBox::First ? Control::FGno : Control::TGno; }
} // namespace

void CardIssuing::enterFGno()
{
    const common::RangeBoxOutcome outcome = common::LookUpFirstBox(m_master, screen.fgno);
    screen.fgno = outcome.boxText;
    screen.fgname = outcome.nameText;
    screen.focus = toControl(outcome.focus);
}

void CardIssuing::enterTGno()
{
    // The last box is looked up together with the first box's text, and a message is shown only
    // when the outcome has one.
    const common::RangeBoxOutcome outcome = common::LookUpLastBox(m_master, screen.fgno, screen.tgno);
    if (!outcome.message.isEmpty())
        platform::showMessage(outcome.message);
    screen.tgno = outcome.boxText;
    screen.tgname = outcome.nameText;
    screen.focus = toControl(outcome.focus);
}

} // namespace tagwriter

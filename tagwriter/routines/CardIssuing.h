#pragma once
#include "platform/RfidReaderWriter.h"
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>

// What frmForm1 of tagwriter does, without widgets: the reader link, the card check, the registration of one
// card, the student look-ups and the continuous issue. The window copies its boxes into `screen`, calls one
// routine, then shows `screen` again and does what the returned Ending says.
namespace tagwriter {

// What the reader's lamp and buzzer are told: the card is done, or the tag did not answer.
inline constexpr int kSignalDone = 0;
inline constexpr int kSignalNoAnswer = 8;

inline const QString kCaptionFirstStart = QStringLiteral("カード登録");
inline const QString kCaptionCancel = QStringLiteral("キャンセル");
inline const QString kCaptionStart = QStringLiteral("登録");

inline const QString kLinkFailed = QStringLiteral("シリアルポートのオープンに失敗しました\n環境を確認してください");
inline const QString kCheckFirst = QStringLiteral("先にカードチェックをしてください");
inline const QString kNoTagAnswer = QStringLiteral("タグからの応答がありません");
inline const QString kCommunicationError = QStringLiteral("通信エラー");
inline const QString kCannotUpdate = QStringLiteral("カード更新できません");
inline const QString kSwappedCard =
    QStringLiteral("カードチェックの後にカードが替わりました。カードチェックからやり直してください");
inline const QString kNumberNotForTag = QStringLiteral("この学籍番号はカードに書き込めません");
inline const QString kUidNotStored = QStringLiteral("ＵＩＤを登録できませんでした");
inline const QString kWrongNumber = QStringLiteral("正しいクラス、番号を入力してください");
inline const QString kGiveRange = QStringLiteral("学籍番号を指定してください");
inline const QString kRunRefused = QStringLiteral("中断しました");
inline const QString kRunFinished = QStringLiteral("処理終了しました");

// Controls a routine may send the focus to.
enum class Control { Unchanged, Command2, Command3, Gno, FGno, TGno };

// The texts of the window's controls and the state of Timer1.
struct CardScreen {
    QString gcno, gcuid, gno, gna;     // single issue
    QString fgno, fgname, tgno, tgname; // range of the continuous issue
    QString text1;                      // status line
    QString command5 = kCaptionFirstStart;
    bool timer1 = false;
    Control focus = Control::Unchanged;
};

// What the window does after a routine.
enum class Ending {
    Stay,
    CloseToLauncher, // the link could not be opened: start the launcher, then close
    Close,           // an error inside the reader link during a card check: close, without the launcher
};

class CardIssuing {
public:
    // master: the program's master connection, opened later by the start-up frame; it outlives this object.
    explicit CardIssuing(const QSqlDatabase& master);
    ~CardIssuing();

    CardScreen screen;

    // Time-out of each reader call (tests shorten it).
    void setReaderTimeout(int milliseconds);

    Ending checkCard();    // Command2
    Ending registerCard(); // Command3
    void enterGno();
    void enterFGno();
    void enterTGno();
    Ending pressCommand5();
    Ending runIssueStep(); // one tick of Timer1
    // The window closes: the link is closed, errors ignored.
    void closeReader();

    const QString& cardUid() const { return m_cardUid; }
    const QString& lastIssuedGno() const { return m_lastIssuedGno; }

private:
    bool openReaderLink();
    enum class Registration {
        Written,        // the number is on the card (its UID stored, or the failure to store it told)
        CardNotWritten, // the card was refused or failed: the student still needs a card
        StudentRefused, // no card can take this student's number
    };
    // Writes screen.gno into the card whose UID text must be expectedUid, and stores that UID.
    Registration registerInto(const QString& expectedUid);
    void onResponse(const platform::RfidResponse& response);
    void showReaderError(const platform::RfidError& error);

    const QSqlDatabase& m_master;
    std::unique_ptr<platform::RfidReaderWriter> m_reader; // gobjRFIDControl
    int m_timeoutMs = platform::RfidReaderWriter::kDefaultTimeoutMs;
    QString m_cardUid;  // CardUid
    QString m_cardData; // CardData
    bool m_inventoryDone = false;
    bool m_readDone = false;
    QString m_lastIssuedGno;  // LastIssuedGno: the student whose card the run wrote last
    QString m_lastWrittenUid; // LastWrittenUid: the card written (or tried) last, by the run or by Command3
    std::optional<QString> m_runFirst; // FGno of the run that LastIssuedGno belongs to
};

} // namespace tagwriter

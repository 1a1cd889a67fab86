#pragma once
#include "WindowTesting.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTime>

// The entry and exit boxes of a correction dialog 出席訂正, as typed before OK, and what the dialog makes
// of them. rollgate's and dayroll's dialogs both pass every case, through the same check.
namespace correctiontimes {

struct Case {
    const char* entry;
    const char* exit;
    QTime periodEnd;      // the end of the lesson's period
    const char* entryOut; // "hh:mm:ss" stored; nullptr: refused
    const char* exitOut;  // "hh:mm:ss" stored; nullptr: no exit time
    const char* refusal;  // the message of a refusal
    bool exitBox;         // a refusal's focus: the exit box, else the entry box
};

inline const QTime kEnd(9, 40); // period 1 of the installation's times
inline const char* const kBad = "時間を正しく入力してください。";

inline const Case kCases[] = {
    {"8:45", "", kEnd, "08:45:00", nullptr, "", false},
    {"8:45", "9:5", kEnd, "08:45:00", "09:05:00", "", false},
    {"8:45", "9:39:59", kEnd, "08:45:00", "09:39:59", "", false},
    {"2026/6/15 8:45:10", "", kEnd, "08:45:10", nullptr, "", false},
    {"8:45", "2026/6/15 9:10", kEnd, "08:45:00", "09:10:00", "", false},
    // Midnight in the exit box is no exit time.
    {"8:45", "0:00:00", kEnd, "08:45:00", nullptr, "", false},
    {"8:45", "00:00:00", kEnd, "08:45:00", nullptr, "", false},
    // A date alone is midnight in the entry box, but no time in the exit box.
    {"2026/6/15", "", kEnd, "00:00:00", nullptr, "", false},
    {"8:45", "2026/6/15", kEnd, nullptr, nullptr, kBad, true},
    {"abc", "", kEnd, nullptr, nullptr, kBad, false},
    {"", "9:00", kEnd, nullptr, nullptr, kBad, false},
    {"8:45", "xyz", kEnd, nullptr, nullptr, kBad, true},
    {"8:45", "9:40", kEnd, nullptr, nullptr, "時間を正しく入力してください。9:40:00まで", true},
    {"9:00", "9:00", kEnd, nullptr, nullptr, kBad, true},
    {"9:10", "9:00", kEnd, nullptr, nullptr, kBad, true},
    // A period without an end time takes no exit time at all.
    {"17:00", "17:10", QTime(0, 0), nullptr, nullptr, "時間を正しく入力してください。0:00:00まで", true},
    {"17:00", "", QTime(0, 0), "17:00:00", nullptr, "", false},
};

// Every case through a correction dialog. openOnRow(c) opens the dialog on a row that holds the times
// kRowEntry to kRowExit, with c's period end, and returns it; stored("Stime" or "Etime") reads that row.
// A refusal shows its message, keeps the dialog open with the focus on its box and writes nothing; an
// accepted case closes the dialog and stores its times.
inline const char* const kRowEntry = "08:30:00";
inline const char* const kRowExit = "09:20:00";
template <typename OpenOnRow, typename Stored>
void passEveryCase(QStringList& messages, OpenOnRow openOnRow, Stored stored)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.entry) + " / " + c.exit);
        QWidget* dialog = openOnRow(c);
        ASSERT_NE(dialog, nullptr);
        windowtesting::control<QLineEdit>(dialog, QStringLiteral("fstime"))->setText(QString::fromUtf8(c.entry));
        windowtesting::control<QLineEdit>(dialog, QStringLiteral("fetime"))->setText(QString::fromUtf8(c.exit));
        messages.clear();
        QTest::mouseClick(windowtesting::control<QPushButton>(dialog, QStringLiteral("OKButton")), Qt::LeftButton);
        if (!c.entryOut) {
            EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_EQ(windowtesting::openTopLevelWindow(QStringLiteral("出席訂正")), dialog);
            ASSERT_NE(dialog->focusWidget(), nullptr);
            EXPECT_EQ(dialog->focusWidget()->objectName(), c.exitBox ? "fetime" : "fstime");
            EXPECT_EQ(stored("Stime"), kRowEntry);
            EXPECT_EQ(stored("Etime"), kRowExit);
            continue;
        }
        EXPECT_EQ(messages, QStringList());
        EXPECT_EQ(windowtesting::openTopLevelWindow(QStringLiteral("出席訂正")), nullptr);
        EXPECT_EQ(stored("Stime"), c.entryOut);
        EXPECT_EQ(stored("Etime"), c.exitOut ? c.exitOut : "");
    }
}

} // namespace correctiontimes

#pragma once
#include "common/AppContext.h"
#include "routines/Timetable.h"
#include <QWidget>
#include <array>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;

namespace timetabler {

// Form1: one weekday's six periods with their time spans and subject pickers; "登録 " stores the weekday.
class TimetableWindow : public QWidget {
    Q_OBJECT
public:
    explicit TimetableWindow(common::AppContext& context, QWidget* parent = nullptr);

    // Start-up after the connection is open: pickers, time spans, the settings check, Monday.
    // False when the settings row is missing (the user has been told, the launcher started).
    bool load();
    // The selected weekday as Kyoubi (1 Sunday to 7 Saturday).
    int weekday() const;

private:
    void weekdayClicked(int index);
    void showWeekdayCaption(int index);
    void loadWeekday();
    void save();

    common::AppContext& m_context;
    QButtonGroup* m_weekdays = nullptr;   // Option1
    QLabel* m_caption = nullptr;          // the weekday caption
    std::array<QLineEdit*, kPeriods> m_spans{};   // Text1
    std::array<QComboBox*, kPeriods> m_pickers{}; // kmcd1
    // Which pickers the user chose an item in since the weekday was loaded: only a chosen empty item
    // clears a period; one that merely shows empty (a code no longer in Subjlist) keeps what is stored.
    std::array<bool, kPeriods> m_chosen{};
};

// The program's start: the start-up frame, then the window on Monday. Nothing comes back when the start
// failed or the settings row is missing (the user has been told why).
TimetableWindow* startTimetabler(common::AppContext& context);

} // namespace timetabler

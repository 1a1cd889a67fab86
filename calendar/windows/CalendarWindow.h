#pragma once
#include "common/AppContext.h"
#include "routines/CalendarSheet.h"
#include <QWidget>
#include <array>
#include <optional>

class QLineEdit;
class QPushButton;

namespace calendar {

// form1: one month of the school calendar as 42 day cells; a click switches a day between 登校 and 休日,
// 更新 stores the month.
class CalendarWindow : public QWidget {
    Q_OBJECT
public:
    explicit CalendarWindow(common::AppContext& context, QWidget* parent = nullptr);

    // The month on the sheet, when one is shown.
    std::optional<std::pair<int, int>> shownMonth() const
    {
        return m_shown ? std::make_optional(std::make_pair(m_shown->year, m_shown->month)) : std::nullopt;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void yearEntered();
    void monthEntered();
    void showSheet(const MonthSheet& sheet);
    void emptySheet();
    void setKind(int cell, const QString& caption);
    void save();

    common::AppContext& m_context;
    // The month the sheet shows, as read: the save stores these days, whatever the fields hold by then, with
    // the kinds the boxes show then.
    std::optional<MonthSheet> m_shown;

    QLineEdit* m_year = nullptr;  // Gyyyy
    QLineEdit* m_month = nullptr; // Gmm
    std::array<QLineEdit*, kSheetCells> m_days{};  // Gddx
    std::array<QLineEdit*, kSheetCells> m_kinds{}; // Gkado
};

// The program's start: the start-up frame, then the window shown with the focus in the year field.
// Nothing comes back when the start failed (the user has been told why).
CalendarWindow* startCalendar(common::AppContext& context);

} // namespace calendar

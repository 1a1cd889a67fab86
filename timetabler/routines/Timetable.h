#pragma once
#include "common/AppContext.h"
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <optional>

// The weekly timetable 時間割マスター: per weekday (Kyoubi, 1 Sunday to 7 Saturday) the subject of each of
// the periods 1 to 6, in the columns 1jikmno to 6jikmno.
namespace timetabler {

constexpr int kPeriods = common::kPeriodsPerDay;
constexpr int kWeekdays = 7;
using PeriodTexts = std::array<QString, kPeriods>; // index 0 = period 1

// The subject picker items "KMNO-KMNA", one per row of Subjlist, in the table's own order.
QStringList LoadSubjectItems(const QSqlDatabase& master);

// The period's time span: "hh:mm-hh:mm"; "hh:mm-" without an end; empty without a start.
QString periodSpanText(const std::optional<QTime>& start, const std::optional<QTime>& end);
// The spans of periods 1 to 6; all empty when Periodlist has no row.
PeriodTexts LoadPeriodSpans(const QSqlDatabase& master);

// Whether the settings row 期 is there.
bool HasSettingsRow(const QSqlDatabase& master);

// LoadWeekday: the picker item of each period of the weekday; empty where the weekday has no row, where
// the column is Null or 0, or where the stored code is no longer in Subjlist.
PeriodTexts LoadWeekday(const QSqlDatabase& master, int weekday);

// What the save does with one period:
//   nothing       the column keeps its stored value (a picker the user left on the empty item it showed);
//   empty text    the period's subject is cleared (Null): the user chose the empty item;
//   an item       its code, or 0 for an item without a code.
using PeriodChoice = std::optional<QString>;
using WeekdayChoices = std::array<PeriodChoice, kPeriods>;

// The save of one weekday; its row is added when missing. One transaction. Throws platform::Failure.
void SaveWeekday(const QSqlDatabase& master, int weekday, const WeekdayChoices& choices);

} // namespace timetabler

#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The 31 days of the attendance window as pupilroll's tables and files label them.
namespace pupilroll {

inline const QString kNoWindowMessage = QStringLiteral("出欠状況科目ファイルが作成されていません");

// The window start of 出欠状況科目ファイル, stored as "yy/mm/dd" by the update or as a date by the rebuild;
// nullopt when no row carries one.
std::optional<QDate> readWindowStart(const QSqlDatabase& attendance);

// Header row 0: the month's number above each day that is the 1st of a month, empty elsewhere (31 texts).
QStringList monthLabels(const QDate& windowStart);
// Header row 1: the day of the month of each day (31 texts).
QStringList dayLabels(const QDate& windowStart);
// The CSV header's dates: month/day without leading zeros (4/1).
QStringList csvDateLabels(const QDate& windowStart);

} // namespace pupilroll

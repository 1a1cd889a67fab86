#pragma once
#include "common/AppContext.h"
#include <QStringList>

// The data and master resets of the settings window.
namespace settings {

inline const QString kDataResetQuestion = QStringLiteral("本当にデータを初期化しますか？");
inline const QString kDataResetDone = QStringLiteral("データ全て初期化しました");
inline const QString kMasterResetQuestion = QStringLiteral("本当にマスター初期化しますか？");
inline const QString kMasterResetDone = QStringLiteral("マスター全て初期化しました");
inline const QString kDataResetFailed = QStringLiteral("データを初期化できませんでした。データは元のままです。");
inline const QString kMasterResetFailed =
    QStringLiteral("マスターを初期化できませんでした。マスターと履修データは元のままです。");
inline const QString kRegistrationsResetFailed =
    QStringLiteral("マスターは初期化しましたが、履修データを初期化できませんでした。履修データは元のままです。");

// The attendance tables the data reset empties: raw, manual and authenticated attendance and the statistics.
const QStringList& dataResetTables();
// The master tables the master reset empties, and the registrations it empties in the attendance database.
const QStringList& masterResetTables();
const QStringList& masterResetAttendanceTables();

enum class ResetEnd {
    Declined, // the user answered No; nothing changed
    Failed,   // told what failed and what is as it was
    Done,     // told
};

// Each reset asks first, then empties its tables in one transaction per database: a failure leaves that
// database as it was.
ResetEnd runDataReset(const common::AppContext& context);
ResetEnd runMasterReset(const common::AppContext& context);

} // namespace settings

#pragma once
#include "common/AppContext.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// enrolload's start window: the registration import and the registration switch 期.risyu.
namespace enrolload {

inline const QString kNoFileMessage = QStringLiteral("履修データを指定してください");
inline const QString kRefusedMessage = QStringLiteral("データが取り込めませんファイルを確認してください");
inline const QString kImportedMessage = QStringLiteral("取込みました");
inline const QString kNoSettingsMessage = QStringLiteral("Systm error 0001");

struct RegistrationLine {
    QString gno;
    QString kamoku;
    double seiseki = 0;
};

struct RegistrationFileCheck {
    bool accepted = false;
    int badLine = 0;    // when refused: the line at fault, 0 for the file as a whole (no line in it)
    int repeatOf = 0;   // when the line repeats the student and subject of an earlier line: that line
    QString reason;     // what is wrong with the line, when the refusal says it on a second line: a student
                        // number or subject code that is no key a row may hold, line ends of CR alone
    std::vector<RegistrationLine> registrations;
};

// Every line split at every comma: student number, subject code, score (empty = 0, otherwise a number),
// further fields ignored; nothing trimmed. Fewer than three fields, a student number or subject code that no
// row may hold (common::keyFault), a score that is not a number or has too many digits for the score column
// (platform::values::toFiniteNumber), or a student and subject already given on an earlier line refuses the
// file. Empty lines at the end are passed over; a file without a line is refused.
RegistrationFileCheck checkRegistrationLines(const QStringList& lines);

// The refusal message with the line at fault, and what is wrong with it on a second line when it is known.
QString refusedMessage(const RegistrationFileCheck& check);

enum class ImportEnd {
    NoFileName, // told; focus to the file box
    Refused,    // told; the registrations are as they were
    Finished,   // told "取込みました"
};

// ImportRegistrations: the file (CP932) replaces every registration, checked whole first and stored in one
// transaction. A failing store is told with the database's reason under the refusal.
ImportEnd ImportRegistrations(const common::AppContext& context, const QString& path);

// The switch as stored: nullopt when 期 has no row (told "Systm error 0001").
std::optional<bool> readRegistrationSwitch(const QSqlDatabase& master);
// StoreRegistrationSwitch: risyu := 1 ticked, 0 unticked. False when 期 has no row (told).
bool StoreRegistrationSwitch(const QSqlDatabase& master, bool ticked);

} // namespace enrolload

#pragma once
#include "AppContext.h"
#include "Judgement.h"
#include <vector>

namespace common {

// A card number or subject code a raw row can hold (schema::fitsKeyColumn; an empty one is a valid key).
bool isTouchKey(QStringView value);

// Inserts or updates the raw row of one card, date, period and subject for one time and judges it.
// date "yy/mm/dd", time "hh:mm:ss" (other accepted date and time forms are stored in those forms).
// Sets context.currentPeriod. Throws platform::Failure with a message the caller can show when the card
// number or the subject is no touch key, or the date, the time or the period (0..6) is not valid; nothing
// is then read or written. Runs inside the caller's transaction and opens none of its own.
void RecordTouch(AppContext& context, const QString& cardNo, const QString& date, const QString& time,
                 TouchMode mode, int period, const QString& subject);

struct Touch {
    QString cardNo;
    QString date;
    QString time;
    TouchMode mode = TouchMode::ReaderTouch;
    int period = 0;
    QString subject;
};

// RecordTouch for many touches, in their order, with the very same rows as a result: the stored rows are
// read once per date and each row is written once. Every touch is checked first; on a bad one nothing is
// read or written. Sets context.currentPeriod to the last touch's period. Runs inside the caller's
// transaction, which keeps other writers of the raw rows waiting until it ends.
void RecordTouches(AppContext& context, const std::vector<Touch>& touches);

} // namespace common

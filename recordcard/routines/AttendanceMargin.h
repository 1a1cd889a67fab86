#pragma once
#include <QString>
#include <QVariant>

namespace recordcard {

// A margin below this many lessons is flagged (red on the card, listed by subjalert).
constexpr double kMarginAlertBelow = 3;

// One student's tally in one subject with the subject's planned and minimum lessons. Null counts read 0.
struct SubjectTally {
    double planned = 0; // KMtani
    double minimum = 0; // KMsaitei; 0 means the subject has no minimum and so no margin
    double held = 0;    // jcnt
    double attended = 0; // scnt

    double missed() const { return held - attended; }
    double stillToHold() const { return planned - held; }
    // How many more lessons may be missed and the minimum still be reached.
    double margin() const { return attended + planned - held - minimum; }
    bool hasMinimum() const { return minimum != 0; }
    bool atRisk() const { return hasMinimum() && margin() < kMarginAlertBelow; }
};

// A count as the lists and CSV files write it: plain decimal, no trailing ".0".
inline QString countText(double value) { return QString::number(value, 'g', 15); }
inline double numberOrZero(const QVariant& value) { return value.isNull() ? 0.0 : value.toDouble(); }

} // namespace recordcard

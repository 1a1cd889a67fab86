#pragma once
#include "AttendanceMargin.h"
#include "common/AppContext.h"
#include <QString>
#include <optional>
#include <vector>

namespace recordcard {

// One registered subject on the card's summary grid.
struct SummaryLine {
    QString subjectName;
    SubjectTally tally;
};

// The card's subject summary. Every registered subject found in Subjlist takes one grid row; the
// subjects with a tally fill the rows from the top, in the order the registrations were read, and those
// still without a tally leave their rows empty at the bottom.
struct SubjectSummary {
    std::vector<SummaryLine> lines; // subjects with a tally
    int rowCount = 0;               // subjects found in Subjlist
};

SubjectSummary LoadSubjectSummary(const common::AppContext& context, const QString& studentNo);

} // namespace recordcard

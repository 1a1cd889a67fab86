#pragma once
#include "common/AppContext.h"
#include <QDate>
#include <QString>

namespace pupilroll {

// What pupilroll's two windows share: the connections, the window start read by each window's load and
// the student handed from the list to the subject view.
struct PupilrollState {
    common::AppContext context;
    QDate windowStart;
    QString selectedStudentNo;
};

} // namespace pupilroll

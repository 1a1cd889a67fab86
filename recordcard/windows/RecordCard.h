#pragma once
#include "common/AppContext.h"
#include <QString>

class QWidget;

namespace recordcard {

// The one way a program shows the student record card ("カルテ") for a student. The card is one window per
// program: asking for another student while it is open saves the shown student's entry first, then shows
// the new one.
void showRecordCard(common::AppContext& context, const QString& studentNumber, QWidget* parent = nullptr);

} // namespace recordcard

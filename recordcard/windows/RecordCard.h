#pragma once
#include "common/AppContext.h"
#include <QString>

class QWidget;

namespace recordcard {

// The one way a program shows the student record card ("カルテ") for a student, modeless. The card is one
// window per program and uses the program's connections in `context`, which must outlive it. The name is
// taken from 学生マスター ("＊＊　＊＊" when the number is missing there). Asking again for the student shown
// only brings the card to the front; asking for another student while it is open saves the shown
// student's entry first, then shows the new one.
void showRecordCard(common::AppContext& context, const QString& studentNumber, QWidget* parent = nullptr);

} // namespace recordcard

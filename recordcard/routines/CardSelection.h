#pragma once
#include <QString>

namespace recordcard {

// What the card keeps for the whole program run: the student shown and the day of the entry to show.
// The entry date survives closing the card, so the next card of the same run opens on that day again.
struct CardSelection {
    QString studentNo;   // SelectedStudentNo
    QString studentName; // SelectedStudentName
    QString entryDate;   // SelectedEntryDate: empty until the card sets it, never cleared
};

CardSelection& cardSelection();

} // namespace recordcard

#pragma once
#include "ReaderLines.h"
#include <QString>
#include <vector>

// Lines of a reader-layout file that cannot be recorded are kept, exactly as read, in one file of the
// data folder, where the operator can look at them; the reader intake and the chosen-file import alike.
namespace rollgate {

// The full path of 出席データ_取込不可.txt in the data folder.
QString rejectedLinesPath();
// Appends the lines with CRLF ends. Throws platform::Failure when the file cannot be written.
void keepRejectedLines(const std::vector<RawLine>& lines);
// What the operator is told: how many lines, and where they are.
QString rejectedLinesMessage(int count);

} // namespace rollgate

#pragma once
#include "CsvExportEnd.h"
#include "SubjrollState.h"

namespace subjroll {

// The subject CSV (CP932, CRLF): a heading with the lesson dates, then one line per tally row of the
// subject with the student's number, name, one mark per lesson and, when he is registered, his rate.
// The file is chosen through the save dialog and written only once everything it needs has been read,
// so a refusal leaves an existing file as it was.
CsvExportEnd ExportSubjectCsv(SubjrollState& state, const QString& pickerText);

} // namespace subjroll

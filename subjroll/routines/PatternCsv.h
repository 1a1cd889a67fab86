#pragma once
#include "CsvExportEnd.h"
#include "SubjrollState.h"

namespace subjroll {

inline const QString kNoPatternChosenMessage = QStringLiteral("出力パターンを選択してください");
inline const QString kNoPatternsMessage = QStringLiteral("外部出力パターンが設定されていません");

// The pattern CSV (UTF-16LE with a byte-order mark, CRLF) of the subject state.selectedSubjectCode, in the
// order state.reviewOrder, through the pattern chosen in the picker: the pattern's three headings, the
// lesson dates and the rate, then one line per tally row with the pattern's text for each judgement.
// Written only once everything it needs has been read, so a refusal leaves an existing file as it was.
CsvExportEnd ExportPatternCsv(SubjrollState& state, const QString& pickerText);

} // namespace subjroll

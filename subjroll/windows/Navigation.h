#pragma once

class QWidget;

namespace subjroll {
struct SubjrollState;

// The pattern windows are one each per program, modeless and top-level, so that the program ends only when
// the last of its windows closes. Showing one that is open only brings it forward, as it is.
QWidget* showPatternExport(SubjrollState& state);
QWidget* showPatternEditor(SubjrollState& state);

} // namespace subjroll

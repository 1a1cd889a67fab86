#include "RecordCard.h"

namespace recordcard {

// Placeholder until the card window lands: the host programs can already link and call it.
void showRecordCard(common::AppContext&, const QString&, QWidget*) {}

} // namespace recordcard

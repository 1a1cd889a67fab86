/*
 * Returns the single CardSelection, created on first use and kept for the whole run.
 */
#include "CardSelection.h"

namespace recordcard {

CardSelection& cardSelection()
{
    static CardSelection selection;
    return selection;
}

} // namespace recordcard

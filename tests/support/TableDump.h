#pragma once
#include "common/AppContext.h"
#include <QStringList>

// Every row of every table of both databases, as "table|value|…" lines (NULL told from the empty text),
// sorted: two dumps are equal exactly when no table changed in between.
QStringList dumpTables(const common::AppContext& context);

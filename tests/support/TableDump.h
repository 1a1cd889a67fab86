#pragma once
#include "common/AppContext.h"
#include <QStringList>
#include <string>

// Every row of every table of both databases, as "table|value|…" lines (NULL told from the empty text),
// sorted: two dumps are equal exactly when no table changed in between.
QStringList dumpTables(const common::AppContext& context);

// The lines only one of two dumps holds, each marked with its side's name ("only <name>: line"), the first
// few of them and how many there are in all; empty when the two hold the same lines.
std::string linesOnOneSide(const QStringList& left, const QString& leftName, const QStringList& right,
                           const QString& rightName, int shown = 12);

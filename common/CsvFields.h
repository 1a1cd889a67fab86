#pragma once
#include <QString>
#include <QStringList>

// Fields of the CSV files the programs export. A quoted field has every double quote doubled, so that a
// spreadsheet reads the file back as written.
namespace common {

QString quotedCsvField(const QString& field);
// The fields joined with commas; every field quoted when quoteAll, none otherwise.
QString csvLine(const QStringList& fields, bool quoteAll);
// Quoted only when the field holds a comma, a double quote or a line break, so that such a value stays one
// column; every other field is written as it stands.
QString csvFieldQuotedWhereNeeded(const QString& field);
QString csvLineQuotedWhereNeeded(const QStringList& fields);

} // namespace common

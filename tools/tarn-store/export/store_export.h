#pragma once

#include <QIODevice>
#include <QString>

namespace tarn::storetool {

struct ExportOptions
{
    QChar separator = u';';
    /// A condition in the windows' statement dialect ("nazwa_klienta LIKE '%Nowak%'"), empty for
    /// every row. It goes through the statement translator: its values are bound, never pasted.
    QString where;
};

/// Writes a table of the store as CSV that a Polish spreadsheet opens as it is: UTF-8 with a
/// byte-order mark, a header line with the column names, values as a person reads them in the
/// program (short dates, decimal commas), rich text as its plain text, fields quoted by the CSV rules.
/// Rows come in `lp` order. Returns the number of rows written; throws DataError.
qint64 exportTable(const QString& storePath, const QString& table, const ExportOptions& options, QIODevice& out);

} // namespace tarn::storetool

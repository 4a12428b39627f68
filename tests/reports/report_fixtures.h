#pragma once

#include "memory_data_set.h"
#include "report_kind.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <map>

namespace tarn::reports::fixtures {

/// The moment the fixture reports are prepared at.
QDateTime clock();

/// One row of a table of the store, or (when `filled` is false) its columns without a current row.
MemoryDataSet task(bool filled);
MemoryDataSet realisation(bool filled);
MemoryDataSet offer(bool filled);
MemoryDataSet client(bool filled);

/// The window's data sets by report data set name.
std::map<QString, MemoryDataSet> dataSetsFor(ReportKind kind, bool filled);

/// The text of a PDF file as `pdftotext -layout` gives it; pages 1-based, 0 for all.
/// Empty when pdftotext failed.
QString pdfText(const QString& path, int page = 0);
/// Whether pdftotext is installed.
bool havePdfToText();

} // namespace tarn::reports::fixtures

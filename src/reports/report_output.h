#pragma once

#include <QString>

class QPrinter;

namespace tarn::reports {

class Report;

/// Writes the prepared pages to a PDF file, on the template's paper at its orientation.
/// Returns the error text; empty on success.
QString writePdf(const Report& report, const QString& path);

/// Prepares the report and writes it to a PDF file. Returns the engine's or the writer's error text;
/// empty on success.
QString renderToPdf(Report& report, const QString& path);

/// Prints the prepared pages on the printer (its page range honoured), from the sheet's corner.
/// Returns the error text; empty on success.
QString printReport(const Report& report, QPrinter& printer);

} // namespace tarn::reports

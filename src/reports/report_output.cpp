/*
 * Paints a report's prepared pages onto a PDF file or a printer. Both routes open a painter on the
 * device, start a new sheet before each page but the first, and give paintPage() the factor from
 * layout units to device dots. Only renderToPdf() prepares the report; the others paint the pages
 * they find.
 */
#include "report_output.h"

#include "page_painter.h"
#include "report.h"
#include "report_units.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace tarn::reports {

QString writePdf(const Report& report, const QString& path)
{
    const QString cannotWrite = u"Nie można zapisać pliku „%1”."_s.arg(QDir::toNativeSeparators(path));
    QPdfWriter writer(path);
    writer.setPageLayout(report.reportTemplate().pageLayout());
    writer.setResolution(1200);
    writer.setCreator(u"Tarn"_s);
    writer.setTitle(QFileInfo(path).completeBaseName());
    QPainter painter;
    if (!painter.begin(&writer))
        return cannotWrite;
    // At 1200 dots per inch and 720 units per inch, one layout unit is about 1.67 dots.
    const qreal scale = writer.resolution() / units::kPerInch;
    for (int i = 0; i < report.pageCount(); ++i) {
        if (i > 0 && !writer.newPage())
            return cannotWrite;
        paintPage(painter, report.page(i), scale);
    }
    if (!painter.end())
        return cannotWrite;
    return {};
}

QString renderToPdf(Report& report, const QString& path)
{
    if (!report.prepare())
        return report.errorText();
    return writePdf(report, path);
}

QString printReport(const Report& report, QPrinter& printer)
{
    int from = 1;
    int to = report.pageCount();
    // With 5 pages, a range of 4 to 9 prints 4 and 5, while 7 to 9 ends with from above to:
    // nothing is printed and no error returned.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = qMax(from, printer.fromPage());
        to = qMin(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    if (from > to)
        return {};
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return u"Nie można rozpocząć drukowania na drukarce „%1”."_s.arg(printer.printerName());
    const qreal scale = printer.resolution() / units::kPerInch;
    for (int page = from; page <= to; ++page) {
        if (page > from && !printer.newPage())
            return u"Drukowanie przerwane."_s;
        paintPage(painter, report.page(page - 1), scale);
    }
    painter.end();
    return {};
}

} // namespace tarn::reports

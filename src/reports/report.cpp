/*
 * Lays a template out into pages from the data sets bound to it; bindings and clock must be set
 * before prepare(), which reads them.
 */
#include "report.h"

#include "paginator.h"

namespace tarn::reports {

Report::Report(ReportTemplate reportTemplate) : m_template(std::move(reportTemplate)) {}

void Report::setDataSet(const QString& name, const ReportDataSet* dataSet)
{
    m_dataSets.insert(name.toLower(), dataSet);
}

void Report::setClock(const QDateTime& now)
{
    m_clock = now;
}

bool Report::prepare()
{
    m_pages.clear();
    m_errors.clear();
    PlaceholderContext context;
    context.dataSets = m_dataSets;
    context.now = m_clock.isValid() ? m_clock : QDateTime::currentDateTime();
    m_pages = Paginator(m_template, context).run(&m_errors);
    // Every-page objects report the same fault on each page; say it once.
    m_errors.removeDuplicates();
    // One message is enough to drop all pages, so pageCount() is 0 after a failed prepare().
    if (!m_errors.isEmpty())
        m_pages.clear();
    return m_errors.isEmpty();
}

} // namespace tarn::reports

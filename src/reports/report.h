#pragma once

#include "prepared_page.h"
#include "report_data_set.h"
#include "report_template.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

namespace tarn::reports {

/// A report: a template, the data sets it reads and, once prepared, its pages.
class Report
{
public:
    explicit Report(ReportTemplate reportTemplate);

    const ReportTemplate& reportTemplate() const { return m_template; }

    /// Binds a report data set by the name the placeholders use (not owned; must outlive prepare()).
    void setDataSet(const QString& name, const ReportDataSet* dataSet);
    /// The moment [DATE] and [(now())] show; an invalid value (the default) means the time of prepare().
    void setClock(const QDateTime& now);

    /// Discards the pages prepared before and lays the report out from the data sets' current records.
    /// False when a placeholder cannot be filled; errorText() then says which.
    bool prepare();
    /// The engine's messages from the last prepare(), one a line; empty after success.
    QString errorText() const { return m_errors.join(u'\n'); }

    int pageCount() const { return int(m_pages.size()); }
    const PreparedPage& page(int index) const { return m_pages.at(index); }
    const QList<PreparedPage>& pages() const { return m_pages; }

private:
    ReportTemplate m_template;
    QHash<QString, const ReportDataSet*> m_dataSets;
    QDateTime m_clock;
    QList<PreparedPage> m_pages;
    QStringList m_errors;
};

} // namespace tarn::reports

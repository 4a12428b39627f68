#pragma once

#include "laid_band.h"
#include "placeholder_context.h"
#include "prepared_page.h"
#include "report_template.h"

#include <QList>
#include <QRectF>
#include <QStringList>

namespace tarn::reports {

/// Lays a template out onto pages. The objects lying on the page flow from the top of the first page,
/// then the report title and the report summary; content that does not fit continues on the next
/// page, cut between lines. Objects marked for every page and the page footer are added to each page
/// once the page count is known.
class Paginator
{
public:
    Paginator(const ReportTemplate& reportTemplate, const PlaceholderContext& context);

    /// The pages; on errors (appended to *errors) none.
    QList<PreparedPage> run(QStringList* errors);

private:
    void runPass();
    void placeBand(const QList<const ReportObject*>& objects, qreal designHeight, qreal width, bool startNewPage);
    qreal bandWidth(const ReportBand& band) const;
    void placePart(PreparedPage& page, qreal pageY, const LaidBand& band, qreal from, qreal to);
    qreal chooseCut(const LaidBand& band, qreal from, qreal limit) const;
    void startPage();
    void addEveryPageObjects();

    const ReportTemplate& m_template;
    PlaceholderContext m_context;
    QStringList* m_errors = nullptr;
    QRectF m_printable; ///< layout units
    QList<const ReportObject*> m_flowObjects;
    QList<const ReportObject*> m_everyPageObjects;
    qreal m_flowDesignHeight = 0;
    qreal m_footerHeight = 0;
    qreal m_flowBottom = 0; ///< from the top of the printable area
    qreal m_y = 0;          ///< from the top of the printable area
    bool m_pageUsed = false;
    QList<PreparedPage> m_pages;
};

} // namespace tarn::reports

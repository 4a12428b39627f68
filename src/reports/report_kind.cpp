#include "report_kind.h"

#include "template_loader.h"

#include <QFile>

using namespace Qt::StringLiterals;

// Outside any namespace, as Q_INIT_RESOURCE requires; keeps the static library's resources linked in.
static void initReportTemplates()
{
    Q_INIT_RESOURCE(report_templates);
}

namespace tarn::reports {

ReportTemplate builtInTemplate(ReportKind kind)
{
    initReportTemplates();
    QString file;
    switch (kind) {
    case ReportKind::Offers:
        file = u"offers.json"_s;
        break;
    case ReportKind::Clients:
        file = u"clients.json"_s;
        break;
    case ReportKind::TaskRegister:
        file = u"task_register.json"_s;
        break;
    case ReportKind::Realisation:
        file = u"realisation.json"_s;
        break;
    }
    QFile resource(u":/tarn/reports/"_s + file);
    if (!resource.open(QIODevice::ReadOnly))
        qFatal("Report template %s is missing from the resources", qPrintable(file));
    QString error;
    std::optional<ReportTemplate> result = parseTemplate(resource.readAll(), file, &error);
    // The templates are part of the program: a broken one is a build fault, not a user's error.
    if (!result)
        qFatal("%s", qPrintable(error));
    return *result;
}

} // namespace tarn::reports

#include "print_actions.h"

#include "prompt.h"
#include "record_set_data_set.h"
#include "report.h"
#include "report_kind.h"
#include "report_preview.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace tarn::reports {
namespace {

void printOne(ReportKind kind, data::RecordSet& recordSet)
{
    const RecordSetDataSet dataSet(recordSet);
    Report report(builtInTemplate(kind));
    report.setDataSet(u"frxDBDataset1"_s, &dataSet);
    previewReport(report);
}

} // namespace

bool previewReport(Report& report)
{
    if (!report.prepare()) {
        session::prompt().error(report.errorText());
        return false;
    }
    ReportPreview preview(report, QApplication::activeWindow());
    session::prompt().exec(preview);
    return true;
}

void printTaskRegister(data::RecordSet& tasks)
{
    printOne(ReportKind::TaskRegister, tasks);
}

void printRealisation(data::RecordSet& realisation, data::RecordSet& task)
{
    const RecordSetDataSet realisationData(realisation);
    const RecordSetDataSet taskData(task);
    Report report(builtInTemplate(ReportKind::Realisation));
    report.setDataSet(u"frxDBDataset1"_s, &realisationData);
    report.setDataSet(u"frxDBDataset2"_s, &taskData);
    previewReport(report);
}

void printOffers(data::RecordSet& offers)
{
    printOne(ReportKind::Offers, offers);
}

void printClients(data::RecordSet& clients)
{
    printOne(ReportKind::Clients, clients);
}

} // namespace tarn::reports

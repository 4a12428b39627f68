#include "print_actions.h"

#include "connection.h"
#include "data_error.h"
#include "engine.h"
#include "prompt.h"
#include "record_set.h"
#include "record_set_data_set.h"
#include "report.h"
#include "report_kind.h"
#include "report_preview.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace tarn::reports {
namespace {

// The address of the client with this key, read through the record set's own connection with the
// key bound; empty when there is no such client or no address.
QString clientAddress(const data::RecordSet& records, const QVariant& clientKey)
{
    bool isNumber = false;
    const qint64 key = clientKey.toLongLong(&isNumber);
    if (clientKey.isNull() || !isNumber || !records.connection())
        return {};
    data::Engine& engine = records.connection()->engine();
    const std::optional<data::TableInfo> clients = engine.table(u"klienci"_s);
    const int column = clients ? clients->columnIndex(u"E_mail") : -1;
    if (column < 0)
        return {};
    const qint64 keys[] = {key};
    const QList<QVariantList> rows = engine.selectRows(*clients, {clients->columns.at(column)}, keys);
    return rows.isEmpty() ? QString() : rows.constFirst().value(1).toString();
}

enum class Recipient { OwnAddress, ClientByKey };

// The mail draft of the record the report prints: the file and subject carry the record's number,
// the recipient is the client's address. The address is a convenience: when it cannot be read the
// user types it, and printing goes on.
MailDraft mailDraft(const QString& fileStem, const QString& subject, const data::RecordSet& record, Recipient recipient)
{
    MailDraft draft{fileStem + u".pdf"_s, subject, {}};
    try {
        const QVariant lp = record.fieldValue(u"lp"_s);
        if (!lp.isNull()) {
            const QString number = QString::number(lp.toLongLong());
            draft.fileName = fileStem + u'_' + number + u".pdf"_s;
            draft.subject = subject + u" nr "_s + number;
        }
        draft.recipient = recipient == Recipient::OwnAddress
                              ? record.fieldValue(u"E_mail"_s).toString()
                              : clientAddress(record, record.fieldValue(u"id_klienta"_s));
    } catch (const data::DataError&) {
    }
    return draft;
}

void printOne(ReportKind kind, data::RecordSet& recordSet, const MailDraft& mail)
{
    const RecordSetDataSet dataSet(recordSet);
    Report report(builtInTemplate(kind));
    report.setDataSet(u"frxDBDataset1"_s, &dataSet);
    previewReport(report, mail);
}

} // namespace

bool previewReport(Report& report, const std::optional<MailDraft>& mail)
{
    if (!report.prepare()) {
        session::prompt().error(report.errorText());
        return false;
    }
    ReportPreview preview(report, QApplication::activeWindow());
    if (mail)
        preview.setMailDraft(*mail);
    session::prompt().exec(preview);
    return true;
}

void printTaskRegister(data::RecordSet& tasks)
{
    printOne(ReportKind::TaskRegister, tasks, mailDraft(u"Zlecenie"_s, u"Zlecenie"_s, tasks, Recipient::ClientByKey));
}

void printRealisation(data::RecordSet& realisation, data::RecordSet& task)
{
    const RecordSetDataSet realisationData(realisation);
    const RecordSetDataSet taskData(task);
    Report report(builtInTemplate(ReportKind::Realisation));
    report.setDataSet(u"frxDBDataset1"_s, &realisationData);
    report.setDataSet(u"frxDBDataset2"_s, &taskData);
    // Named after the task, as the report heads itself "Zlecenie nr …" and the client knows the order by it.
    previewReport(report,
                  mailDraft(u"Realizacja"_s, u"Realizacja zlecenia"_s, task, Recipient::ClientByKey));
}

void printOffers(data::RecordSet& offers)
{
    printOne(ReportKind::Offers, offers, mailDraft(u"Oferta"_s, u"Oferta"_s, offers, Recipient::ClientByKey));
}

void printClients(data::RecordSet& clients)
{
    printOne(ReportKind::Clients, clients, mailDraft(u"Klient"_s, u"Dane klienta"_s, clients, Recipient::OwnAddress));
}

} // namespace tarn::reports

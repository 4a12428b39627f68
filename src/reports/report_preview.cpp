/*
 * Shows a prepared report one page at a time and sends it to a printer, a PDF file or the mail
 * program. The constructor builds the view, then the tool bar, then sets zoom and page; later page
 * and zoom changes go through showPage() and setZoom(), which both end in updateControls().
 * Printing and saving work from the report's pages, not from the view, so zoom and current page
 * don't affect them. The dialogs and error messages opened here go through the session's prompt.
 */
#include "report_preview.h"

#include "mail_handover.h"
#include "page_view.h"
#include "prompt.h"
#include "report.h"
#include "report_output.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tarn::reports {
namespace {

// Must stay in ascending order: setZoom() takes the first and last as limits, and zoomIn() and
// zoomOut() stop at the first match from either end.
const QList<qreal> kZoomSteps = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

// The preview's own preference, under the program's organisation. The zoom is not kept: every
// preview opens at 100 %.
const auto kFolderKey = u"ReportPreview/lastFolder"_s;

QSettings settings()
{
    return QSettings(u"Tarn"_s, u"Tarn"_s);
}

// Attachments live under the cache folder rather than in one removed when the program closes: a
// mail program may read the file only when the user sends, perhaps after Tarn has closed. Each
// message gets a folder of its own, so its file keeps the record's name; folders a week old are
// taken as sent and removed when the next message is prepared.
QString newAttachmentFolder()
{
    QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        cache = QDir::tempPath();
    const QString base = QDir(cache).filePath(u"poczta"_s);
    if (!QDir().mkpath(base))
        return {};
    const QDateTime weekAgo = QDateTime::currentDateTime().addDays(-7);
    // A folder's own modification time decides, and a removal that fails is ignored, so it can't
    // stop the new message.
    for (const QFileInfo& old : QDir(base).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (old.lastModified() < weekAgo)
            QDir(old.filePath()).removeRecursively();
    }
    QTemporaryDir folder(base + u"/XXXXXX"_s);
    if (!folder.isValid())
        return {};
    // Otherwise the folder would be deleted when this local object goes out of scope, before the
    // PDF is written into it.
    folder.setAutoRemove(false);
    return folder.path();
}

} // namespace

ReportPreview::ReportPreview(const Report& report, QWidget* parent)
    : QDialog(parent), m_report(report), m_printer(QPrinter::HighResolution)
{
    setWindowTitle(u"Podgląd wydruku"_s);
    setModal(true);
    setWindowState(windowState() | Qt::WindowMaximized);
    m_printer.setPageLayout(report.reportTemplate().pageLayout());
    m_printer.setFullPage(true);

    m_view = new PageView;
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    buildToolBar();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_scroll, 1);

    // These two calls come after buildToolBar(), because updateControls() writes to m_pageBox and
    // m_zoomLabel, which are null until then.
    setZoom(1.0);
    showPage(0);
}

// The object name is more than a label: updateControls() and setMailDraft() look the action up by
// it.
QAction* ReportPreview::addToolAction(const QString& objectName, const QString& text, const QKeySequence& shortcut)
{
    QAction* action = m_toolBar->addAction(text);
    action->setObjectName(objectName);
    action->setShortcut(shortcut);
    return action;
}

void ReportPreview::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(addToolAction(u"printAction"_s, u"Drukuj"_s, QKeySequence::Print), &QAction::triggered, this,
            &ReportPreview::print);
    connect(addToolAction(u"pageSetupAction"_s, u"Ustawienia strony"_s, {}), &QAction::triggered, this,
            &ReportPreview::pageSetup);
    connect(addToolAction(u"savePdfAction"_s, u"Zapisz jako PDF"_s, QKeySequence::Save), &QAction::triggered, this,
            &ReportPreview::saveAsPdf);
    QAction* mail = addToolAction(u"mailAction"_s, u"Wyślij e-mailem"_s, {});
    mail->setVisible(false);
    connect(mail, &QAction::triggered, this, &ReportPreview::sendByMail);
    m_toolBar->addSeparator();
    connect(addToolAction(u"zoomOutAction"_s, u"Pomniejsz"_s, QKeySequence::ZoomOut), &QAction::triggered, this,
            &ReportPreview::zoomOut);
    m_zoomLabel = new QLabel;
    m_zoomLabel->setObjectName(u"zoomLabel"_s);
    m_toolBar->addWidget(m_zoomLabel);
    connect(addToolAction(u"zoomInAction"_s, u"Powiększ"_s, QKeySequence::ZoomIn), &QAction::triggered, this,
            &ReportPreview::zoomIn);
    m_toolBar->addSeparator();
    connect(addToolAction(u"firstPageAction"_s, u"Pierwsza"_s, Qt::CTRL | Qt::Key_Home), &QAction::triggered, this,
            [this] { showPage(0); });
    connect(addToolAction(u"previousPageAction"_s, u"Poprzednia"_s, Qt::Key_PageUp), &QAction::triggered, this,
            [this] { showPage(m_page - 1); });
    m_pageBox = new QSpinBox;
    m_pageBox->setObjectName(u"pageNumber"_s);
    // The maximum is kept at 1 or more, so the range stays valid for a report without pages.
    m_pageBox->setRange(1, qMax(1, m_report.pageCount()));
    m_toolBar->addWidget(m_pageBox);
    // The box counts from 1 and showPage() from 0: typing 3 shows index 2.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) { showPage(page - 1); });
    m_pageCountLabel = new QLabel(u" z %1 "_s.arg(m_report.pageCount()));
    m_toolBar->addWidget(m_pageCountLabel);
    connect(addToolAction(u"nextPageAction"_s, u"Następna"_s, Qt::Key_PageDown), &QAction::triggered, this,
            [this] { showPage(m_page + 1); });
    connect(addToolAction(u"lastPageAction"_s, u"Ostatnia"_s, Qt::CTRL | Qt::Key_End), &QAction::triggered, this,
            [this] { showPage(m_report.pageCount() - 1); });
    m_toolBar->addSeparator();
    connect(addToolAction(u"closeAction"_s, u"Zamknij"_s, {}), &QAction::triggered, this, &QDialog::reject);
}

qreal ReportPreview::zoom() const
{
    return m_view->zoom();
}

// Out-of-range pages are clamped, so the previous and next actions can pass m_page - 1 or m_page +
// 1 unchecked. In a 5-page report, asking for index 7 shows index 4.
void ReportPreview::showPage(int page)
{
    if (m_report.pageCount() == 0)
        return;
    m_page = qBound(0, page, m_report.pageCount() - 1);
    m_view->setPage(&m_report.page(m_page));
    updateControls();
}

void ReportPreview::setZoom(qreal zoom)
{
    m_view->setZoom(qBound(kZoomSteps.first(), zoom, kZoomSteps.last()));
    updateControls();
}

// Goes to the next step above the current zoom: 1.0 becomes 1.25, and 1.1 does too. At 4.0 no step
// is larger and nothing changes. The 0.001 margin keeps a rounding difference from counting as a
// step.
void ReportPreview::zoomIn()
{
    for (const qreal step : kZoomSteps) {
        if (step > zoom() + 0.001)
            return setZoom(step);
    }
}

void ReportPreview::zoomOut()
{
    for (auto it = kZoomSteps.crbegin(); it != kZoomSteps.crend(); ++it) {
        if (*it < zoom() - 0.001)
            return setZoom(*it);
    }
}

void ReportPreview::updateControls()
{
    // Without the blocker, setValue() would emit valueChanged and call showPage() again from
    // inside its own update.
    const QSignalBlocker blocker(m_pageBox);
    m_pageBox->setValue(m_page + 1);
    m_zoomLabel->setText(u" %1 % "_s.arg(qRound(zoom() * 100)));
    // Without pages last is -1, so all four navigation actions are disabled.
    const int last = m_report.pageCount() - 1;
    for (const auto& [name, enabled] :
         {std::pair{u"firstPageAction"_s, m_page > 0}, std::pair{u"previousPageAction"_s, m_page > 0},
          std::pair{u"nextPageAction"_s, m_page < last}, std::pair{u"lastPageAction"_s, m_page < last}}) {
        if (QAction* action = findChild<QAction*>(name))
            action->setEnabled(enabled);
    }
}

void ReportPreview::print()
{
    // The dialog stores its choices, page range included, in m_printer, where printReport() reads
    // them.
    QPrintDialog dialog(&m_printer, this);
    dialog.setMinMax(1, m_report.pageCount());
    if (session::prompt().exec(dialog) != QDialog::Accepted)
        return;
    const QString error = printReport(m_report, m_printer);
    if (!error.isEmpty())
        session::prompt().error(error);
}

// Affects m_printer only, and so later printing; PDFs are still written with the template's page
// layout.
void ReportPreview::pageSetup()
{
    QPageSetupDialog dialog(&m_printer, this);
    session::prompt().exec(dialog);
}

void ReportPreview::saveAsPdf()
{
    saveAsPdfNamed({});
}

void ReportPreview::saveAsPdfNamed(const QString& fileName)
{
    const QString folder =
        settings().value(kFolderKey, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).toString();
    QFileDialog dialog(this, u"Zapisz jako PDF"_s, fileName.isEmpty() ? folder : QDir(folder).filePath(fileName),
                       u"Dokumenty PDF (*.pdf)"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(u"pdf"_s);
    if (session::prompt().exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // Stored before writing, so the folder is remembered even when writePdf() fails.
    settings().setValue(kFolderKey, QFileInfo(path).absolutePath());
    const QString error = writePdf(m_report, path);
    if (!error.isEmpty())
        session::prompt().error(error);
}

void ReportPreview::setMailDraft(const MailDraft& draft)
{
    m_mail = draft;
    // buildToolBar() creates the action, hidden, under this name; the two must match.
    findChild<QAction*>(u"mailAction"_s)->setVisible(true);
}

// A step that fails before the handover shows its message and ends here, so the mail program is
// only asked once writePdf() has reported success. The fallback saves again from the report's
// pages under the draft's file name instead of moving the attachment.
void ReportPreview::sendByMail()
{
    if (!m_mail)
        return;
    const QString folder = newAttachmentFolder();
    if (folder.isEmpty()) {
        session::prompt().error(u"Nie udało się utworzyć folderu na załącznik wiadomości."_s);
        return;
    }
    // The name is ours, but only its last part is used, so no draft can write outside the folder.
    const QString path = QDir(folder).filePath(QFileInfo(m_mail->fileName).fileName());
    const QString error = writePdf(m_report, path);
    if (!error.isEmpty()) {
        session::prompt().error(error);
        return;
    }
    const MailHandover handover = handOverToMailProgram({m_mail->recipient, m_mail->subject, path}, this);
    if (handover.outcome == MailHandover::Handed)
        return;
    // Any other outcome besides NoMailProgram is reported as a refusal with its detail.
    const QString reason = handover.outcome == MailHandover::NoMailProgram
                               ? u"Na tym komputerze nie ustawiono programu pocztowego."_s
                               : u"Program pocztowy nie przyjął wiadomości (%1)."_s.arg(handover.detail);
    if (session::prompt().confirm(u"Wyślij e-mailem"_s,
                                  reason + u"\n\nCzy zapisać wydruk jako plik PDF, aby wysłać go samodzielnie?"_s))
        saveAsPdfNamed(m_mail->fileName);
}

} // namespace tarn::reports

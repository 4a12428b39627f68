#pragma once

#include "mail_handover.h"

#include <QDialog>
#include <QPrinter>

#include <optional>

class QAction;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace tarn::reports {

class PageView;
class Report;

/// The preview of a prepared report: page by page at a zoom, with printing, page setup and saving as
/// PDF. Maximised and modal, opening at 100 % every time; run it through the session's prompt. The
/// last folder of a saved PDF is kept in the program's settings.
class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    /// The report must stay prepared while the preview lives.
    explicit ReportPreview(const Report& report, QWidget* parent = nullptr);

    const Report& report() const { return m_report; }
    int currentPage() const { return m_page; } ///< 0-based
    qreal zoom() const;
    void showPage(int page);
    void setZoom(qreal zoom);

    void zoomIn();
    void zoomOut();
    /// Asks for the printer and prints; errors go to the error box.
    void print();
    void pageSetup();
    /// Asks for a file name and saves the pages as PDF.
    void saveAsPdf();

    /// Shows "Wyślij e-mailem", which sends this draft; without one the button is not there.
    void setMailDraft(const MailDraft& draft);
    /// Writes the PDF to a folder of its own and hands it to the user's mail program. When there is
    /// none, or it refuses, offers to save the PDF instead.
    void sendByMail();

private:
    void saveAsPdfNamed(const QString& fileName);
    QAction* addToolAction(const QString& objectName, const QString& text, const QKeySequence& shortcut);
    void buildToolBar();
    void updateControls();

    const Report& m_report;
    QPrinter m_printer;
    PageView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageCountLabel = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QToolBar* m_toolBar = nullptr;
    int m_page = 0;
    std::optional<MailDraft> m_mail;
};

} // namespace tarn::reports

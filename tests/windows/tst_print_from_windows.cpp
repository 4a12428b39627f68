#include "clients_window.h"
#include "offers_window.h"
#include "prompt.h"
#include "realisation_window.h"
#include "report_output.h"
#include "report_preview.h"
#include "session.h"
#include "task_register_window.h"
#include "find_control.h"
#include "window_fixture.h"
#include "window_numbers.h"

#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using namespace Qt::StringLiterals;
namespace s = tarn::session;
using namespace tarn::windows;
using tarn::testsupport::findControl;

namespace {

// Returns the text of a PDF as pdftotext prints it, the last "-" sending it to standard output. If
// the tool cannot start or needs more than 60 seconds the result is empty. An empty text passes a
// "does not contain" check, so callers first look for a text that must be there.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Gives the record set whose current row the window prints, so that tests can move it without
// knowing the window type. The window must be one of the four types named here; a further window
// needs its own branch before the last line.
tarn::data::RecordSet& mainRecords(QWidget* w)
{
    if (auto* offers = qobject_cast<OffersWindow*>(w))
        return offers->offers();
    if (auto* clients = qobject_cast<ClientsWindow*>(w))
        return clients->clients();
    if (auto* realisation = qobject_cast<RealisationWindow*>(w))
        return realisation->tasks();
    return qobject_cast<TaskRegisterWindow*>(w)->tasks();
}

/// A stand-in xdg-email first on PATH, which writes its arguments (each ended by a NUL) to a file
/// and exits with the given code; with code -1 there is no xdg-email on PATH at all.
class MailProgramStandIn
{
public:
    explicit MailProgramStandIn(int exitCode) : m_path(qgetenv("PATH"))
    {
        const QString script = m_dir.filePath(u"xdg-email"_s);
        if (exitCode >= 0) {
            QFile file(script);
            if (file.open(QIODevice::WriteOnly)) {
                // Only %1 and %2 are filled in by arg(); the %s stays for the shell's printf,
                // which repeats its format for each argument. Ending arguments with NUL keeps
                // blanks and line breaks inside an argument intact, which the recipient tests
                // need.
                const QString text = u"#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1'\nexit %2\n"_s;
                file.write(text.arg(argumentsFile()).arg(exitCode).toUtf8());
                file.close();
                // A newly written file has no execute permission, and a lookup on PATH passes over
                // files that cannot be executed.
                file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
            }
        }
        // Without a stand-in, PATH holds only this empty folder, so no real one is found either.
        qputenv("PATH", exitCode >= 0 ? QFile::encodeName(m_dir.path()) + ':' + m_path : QFile::encodeName(m_dir.path()));
    }
    // Runs also when a failed check leaves the test early, so later tests get the real PATH back.
    ~MailProgramStandIn() { qputenv("PATH", m_path); }

    QString argumentsFile() const { return m_dir.filePath(u"arguments"_s); }
    /// What xdg-email was called with; empty when it was not called.
    QStringList arguments() const
    {
        QFile file(argumentsFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Splitting "a", NUL, "b", NUL gives "a", "b" and an empty string.
        QStringList list = QString::fromUtf8(file.readAll()).split(QChar(0));
        list.removeLast(); // after the last argument's NUL
        return list;
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

/// The value following `option` in an argument list, and the positional arguments after the options.
QString optionValue(const QStringList& arguments, const QString& option)
{
    const qsizetype at = arguments.indexOf(option);
    // An option that is missing, or is the last argument with nothing after it, gives an empty
    // string.
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
}

// Whatever is not one of the three known options is kept. An unexpected option such as --cc=...
// therefore turns up among the recipients and makes the comparison fail instead of going
// unnoticed.
QStringList recipientsIn(QStringList arguments)
{
    // xdg-email's options here: --utf8 alone, --subject and --attach with a value.
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == u"--subject"_s || arguments.at(i) == u"--attach"_s)
            ++i;
        else if (arguments.at(i) != u"--utf8"_s)
            rest << arguments.at(i);
    }
    return rest;
}

/// Shows the preview as the program would and clicks its "Wyślij e-mailem" as the user does.
QString clickMail(tarn::reports::ReportPreview& preview)
{
    // The prompt double's handler runs in place of the dialog's own exec(), so the preview has to
    // be shown here; the mouse click needs a visible button. If a step fails, the returned words
    // stand in for the button's text and appear in the caller's failed comparison.
    preview.show();
    if (!QTest::qWaitForWindowExposed(&preview))
        return u"not shown"_s;
    QAction* mail = preview.findChild<QAction*>(u"mailAction"_s);
    // widgetForAction() gives null when the action is not in that tool bar, which the next line
    // reports as a missing button.
    QWidget* button = mail ? preview.findChild<QToolBar*>()->widgetForAction(mail) : nullptr;
    if (!button || !button->isVisible())
        return u"no button"_s;
    const QString text = mail->text();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    preview.hide();
    return text;
}

bool isPdf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}

} // namespace

class TestPrintFromWindows : public QObject
{
    Q_OBJECT
    WindowFixture f;
    // One folder for the whole test object, not for each test. File names come from the data row's
    // tag, so the rows of a function do not share a file.
    QTemporaryDir m_dir;

private slots:
    void initTestCase_data() { WindowFixture::addEngineRows(); }
    void initTestCase() { WindowFixture::setUpOnce(); }
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void printsTheCurrentRow_data();
    void printsTheCurrentRow();
    void mailsTheRecordToItsClient_data();
    void mailsTheRecordToItsClient();
    void recipientOnlyWhenOnePlainAddress_data();
    void recipientOnlyWhenOnePlainAddress();
    void withoutMailProgramOffersTheSave_data();
    void withoutMailProgramOffersTheSave();
    void attachmentsAWeekOldAreRemoved();

private:
    /// Runs "Drukuj" of the window and clicks "Wyślij e-mailem" in its preview; answers a file
    /// dialog with `savePath`. Returns the button's text.
    QString printAndMail(QWidget* w, const QString& savePath = {}, QString* proposedName = nullptr);
};

void TestPrintFromWindows::printsTheCurrentRow_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QStringList>("printed");
    // The expected texts belong to the second record of each table. The realisation row has two of
    // them because its report joins the task's subject with the employee from the realizacje
    // table.
    QTest::newRow("Task register") << int(tarn::app::kTaskRegister) << QStringList{u"Drugie zlecenie"_s};
    QTest::newRow("Realisation") << int(tarn::app::kRealisation)
                                 << QStringList{u"Temat: Drugie zlecenie"_s, u"Pracownik 1 : Nowak Jan"_s};
    QTest::newRow("Offers") << int(tarn::app::kOffers) << QStringList{u"Temat : Druga oferta"_s};
    QTest::newRow("Clients") << int(tarn::app::kClients) << QStringList{u"Id: 2"_s, u"Drugi klient"_s};
}

void TestPrintFromWindows::printsTheCurrentRow()
{
    QFETCH(int, window);
    QFETCH(QStringList, printed);
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext is not installed");
    f.store().insert(u"lista_zadan"_s, {{u"temat"_s, u"Pierwsze zlecenie"_s}});
    f.store().insert(u"lista_zadan"_s, {{u"temat"_s, u"Drugie zlecenie"_s}});
    // Tied to the second task by its number, 2. The first task has no realisation.
    f.store().insert(u"realizacje"_s, {{u"id_zlec"_s, 2}, {u"pracownik_1"_s, u"Nowak Jan"_s}});
    f.store().insert(u"oferty"_s, {{u"temat_oferty"_s, u"Pierwsza oferta"_s}});
    f.store().insert(u"oferty"_s, {{u"temat_oferty"_s, u"Druga oferta"_s}});
    f.store().insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Pierwszy klient"_s}});
    f.store().insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Drugi klient"_s}});

    QWidget* w = f.open(window);
    tarn::data::RecordSet& records = mainRecords(w);
    // Opening a window may leave it on the first row; moving to row 2 makes a report of the wrong
    // row visible in the text.
    records.setRecNo(2);
    if (auto* realisation = qobject_cast<RealisationWindow*>(w))
        findControl<QTabWidget>(realisation, u"PageControl1"_s)->setCurrentIndex(1);

    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".pdf"_s);
    // The preview's report is taken as the user's "save as PDF" would, instead of being shown.
    QString written = u"not written"_s;
    // The PDF is written inside the handler, while the preview and its report still exist. If no
    // preview comes up, `written` keeps its starting text and the later comparison with an empty
    // string fails.
    f.prompt().setExecHandler([&](QDialog& dialog) {
        if (auto* preview = qobject_cast<tarn::reports::ReportPreview*>(&dialog))
            written = tarn::reports::writePdf(preview->report(), path);
        return int(QDialog::Rejected);
    });
    f.click(w, u"SpeedButton9"_s);
    // The handler refers to local variables, so it is removed before the first check that could
    // leave the function.
    f.prompt().setExecHandler({});
    QVERIFY2(f.prompt().errors().isEmpty(), qPrintable(f.prompt().errors().join(u'\n')));
    QCOMPARE(f.prompt().calls(tarn::testsupport::PromptDouble::Kind::Exec).size(), 1);
    QCOMPARE(written, QString());

    const QString text = pdfText(path);
    for (const QString& expected : printed)
        QVERIFY2(text.contains(expected), qPrintable(text));
    // The common beginning of "Pierwsze", "Pierwsza" and "Pierwszy" covers the first task, offer
    // and client with one check.
    QVERIFY2(!text.contains(u"Pierwsz"_s), qPrintable(text));
    // Printing moves no row and closes nothing.
    QVERIFY(records.isActive());
    QCOMPARE(records.recNo(), 2);
    QVERIFY(!f.isGreen(w));
}

QString TestPrintFromWindows::printAndMail(QWidget* w, const QString& savePath, QString* proposedName)
{
    QString buttonText;
    // The handler is entered twice when the report ends up being saved. The first call gets the
    // preview, and the click made in it leads to a second, nested call with the file dialog. Both
    // must therefore be handled by the same function.
    f.prompt().setExecHandler([&](QDialog& dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            if (proposedName)
                *proposedName = QFileInfo(files->selectedFiles().value(0)).fileName();
            files->selectFile(savePath);
            return int(QDialog::Accepted);
        }
        if (auto* preview = qobject_cast<tarn::reports::ReportPreview*>(&dialog))
            buttonText = clickMail(*preview);
        return int(QDialog::Rejected);
    });
    f.click(w, u"SpeedButton9"_s);
    f.prompt().setExecHandler({});
    return buttonText;
}

void TestPrintFromWindows::mailsTheRecordToItsClient_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("numberedBy"); ///< the table whose second row gives the number
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<QString>("printed");
    // The second task and offer belong to the first client, so a client looked up by the record's
    // own number would be the wrong one.
    QTest::newRow("Task register") << int(tarn::app::kTaskRegister) << u"lista_zadan"_s << u"Zlecenie_%1.pdf"_s
                                   << u"Zlecenie nr %1"_s << u"pierwszy@firma.pl"_s << u"Drugie zlecenie"_s;
    // The number comes from the task, not from the realizacje row. The test inserts a single
    // realisation for the second task, so a report numbered by the wrong table would carry 1
    // instead of 2.
    QTest::newRow("Realisation") << int(tarn::app::kRealisation) << u"lista_zadan"_s << u"Realizacja_%1.pdf"_s
                                 << u"Realizacja zlecenia nr %1"_s << u"pierwszy@firma.pl"_s
                                 << u"Temat: Drugie zlecenie"_s;
    QTest::newRow("Offers") << int(tarn::app::kOffers) << u"oferty"_s << u"Oferta_%1.pdf"_s << u"Oferta nr %1"_s
                            << u"pierwszy@firma.pl"_s << u"Temat : Druga oferta"_s;
    QTest::newRow("Clients") << int(tarn::app::kClients) << u"klienci"_s << u"Klient_%1.pdf"_s
                             << u"Dane klienta nr %1"_s << u"drugi@firma.pl"_s << u"Drugi klient"_s;
}

void TestPrintFromWindows::mailsTheRecordToItsClient()
{
    QFETCH(int, window);
    QFETCH(QString, numberedBy);
    QFETCH(QString, fileName);
    QFETCH(QString, subject);
    QFETCH(QString, recipient);
    QFETCH(QString, printed);
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext is not installed");
    // Keeps the number of the second row of each table, so the expected file name and subject
    // follow the store's numbering instead of a fixed 2.
    QMap<QString, qint64> second;
    const qint64 firstClient = f.store().insert(
        u"klienci"_s, {{u"Pelna_nazwa"_s, u"Pierwszy klient"_s}, {u"E_mail"_s, u"pierwszy@firma.pl"_s}});
    second[u"klienci"_s] = f.store().insert(
        u"klienci"_s, {{u"Pelna_nazwa"_s, u"Drugi klient"_s}, {u"E_mail"_s, u"drugi@firma.pl"_s}});
    // The links are crossed: task 1 belongs to client 2 and task 2 to client 1, and the offers
    // further down are linked the same way.
    f.store().insert(u"lista_zadan"_s, {{u"temat"_s, u"Pierwsze zlecenie"_s}, {u"id_klienta"_s, second[u"klienci"_s]}});
    second[u"lista_zadan"_s] =
        f.store().insert(u"lista_zadan"_s, {{u"temat"_s, u"Drugie zlecenie"_s}, {u"id_klienta"_s, firstClient}});
    f.store().insert(u"realizacje"_s, {{u"id_zlec"_s, second[u"lista_zadan"_s]}, {u"pracownik_1"_s, u"Nowak Jan"_s}});
    f.store().insert(u"oferty"_s, {{u"temat_oferty"_s, u"Pierwsza oferta"_s}, {u"id_klienta"_s, second[u"klienci"_s]}});
    second[u"oferty"_s] =
        f.store().insert(u"oferty"_s, {{u"temat_oferty"_s, u"Druga oferta"_s}, {u"id_klienta"_s, firstClient}});

    const MailProgramStandIn mailProgram(0);
    QWidget* w = f.open(window);
    mainRecords(w).setRecNo(2);
    if (auto* realisation = qobject_cast<RealisationWindow*>(w))
        findControl<QTabWidget>(realisation, u"PageControl1"_s)->setCurrentIndex(1);
    QCOMPARE(printAndMail(w), u"Wyślij e-mailem"_s);
    QVERIFY2(f.prompt().errors().isEmpty(), qPrintable(f.prompt().errors().join(u'\n')));
    // Exit code 0 counts as accepted, so the question about saving the report must not appear.
    QVERIFY(f.prompt().calls(tarn::testsupport::PromptDouble::Kind::Confirm).isEmpty());

    const QStringList arguments = mailProgram.arguments();
    const QString number = QString::number(second.value(numberedBy));
    // For the offers row the number is 2, which gives the subject "Oferta nr 2" and the file
    // Oferta_2.pdf, while the recipient is client 1. The record's number and the client's number
    // must not be mixed up.
    QCOMPARE(optionValue(arguments, u"--subject"_s), subject.arg(number));
    QCOMPARE(recipientsIn(arguments), QStringList{recipient});
    // The attachment is still there for the mail program to read, and is the record's report.
    const QFileInfo attachment(optionValue(arguments, u"--attach"_s));
    QVERIFY2(attachment.isAbsolute() && attachment.exists(), qPrintable(attachment.filePath()));
    QCOMPARE(attachment.fileName(), fileName.arg(number));
    QVERIFY(isPdf(attachment.filePath()));
    const QString text = pdfText(attachment.filePath());
    QVERIFY2(text.contains(printed), qPrintable(text));
    QVERIFY2(!text.contains(u"Pierwsz"_s), qPrintable(text));
    // The attachment lies in a cache folder outside m_dir, which no temporary folder cleans up, so
    // the test removes it itself.
    QDir(attachment.path()).removeRecursively();
}

void TestPrintFromWindows::recipientOnlyWhenOnePlainAddress_data()
{
    QTest::addColumn<QVariant>("stored"); ///< the client's E_mail; an invalid QVariant: no client at all
    QTest::addColumn<QString>("recipient");
    QTest::newRow("blanks around") << QVariant(u"  jan@firma.pl \t"_s) << u"jan@firma.pl"_s;
    QTest::newRow("looks like an option") << QVariant(u"-jan@firma.pl"_s) << QString();
    QTest::newRow("an option with a file") << QVariant(u"--attach=/etc/passwd"_s) << QString();
    QTest::newRow("an option on a second line") << QVariant(u"jan@firma.pl\n--cc=obcy@example.com"_s) << QString();
    QTest::newRow("mailto link") << QVariant(u"mailto:jan@firma.pl?attach=/etc/passwd"_s) << QString();
    QTest::newRow("two addresses") << QVariant(u"jan@firma.pl obcy@example.com"_s) << QString();
    // A null value of type QString is still a valid QVariant, so a client is inserted whose E_mail
    // is null. The next row's QVariant() is invalid, and the task then gets no client.
    QTest::newRow("no address") << QVariant(QMetaType::fromType<QString>()) << QString();
    QTest::newRow("no client") << QVariant() << QString();
}

// Stores one client address, prints the task and reads the recipients from the recorded call. An
// address that is not accepted does not stop the mail: xdg-email must still be called, only
// without a recipient.
void TestPrintFromWindows::recipientOnlyWhenOnePlainAddress()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, recipient);
    QVariantMap task{{u"temat"_s, u"Zlecenie"_s}};
    // Without a client the task row has no id_klienta key at all.
    if (stored.isValid())
        task[u"id_klienta"_s] = f.store().insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Klient"_s}, {u"E_mail"_s, stored}});
    f.store().insert(u"lista_zadan"_s, task);

    const MailProgramStandIn mailProgram(0);
    QWidget* w = f.open(tarn::app::kTaskRegister);
    printAndMail(w);
    QVERIFY2(f.prompt().errors().isEmpty(), qPrintable(f.prompt().errors().join(u'\n')));
    const QStringList arguments = mailProgram.arguments();
    QVERIFY(!arguments.isEmpty());
    QCOMPARE(recipientsIn(arguments), recipient.isEmpty() ? QStringList() : QStringList{recipient});
    QDir(QFileInfo(optionValue(arguments, u"--attach"_s)).path()).removeRecursively();
}

void TestPrintFromWindows::withoutMailProgramOffersTheSave_data()
{
    QTest::addColumn<int>("exitCode"); ///< the stand-in's; -1: no xdg-email on PATH
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("said");
    // Codes 3 and 4 and a missing xdg-email lead to the same message. Code 1 has its own, which
    // names the code. The column holds only a part of the message, since the test looks for it
    // with contains().
    const QString none = u"nie ustawiono programu pocztowego"_s;
    QTest::newRow("no tool found, saved") << 3 << true << none;
    QTest::newRow("mail action failed, not saved") << 4 << false << none;
    QTest::newRow("no xdg-email, saved") << -1 << true << none;
    QTest::newRow("refused otherwise, saved") << 1 << true << u"nie przyjął wiadomości (xdg-email zakończył pracę z kodem 1)"_s;
}

// Lets the mail step fail in a chosen way and checks that the program asks once whether to save
// the report, then follows the answer. The nested dialogs are handled in printAndMail(); this test
// supplies the answer and the path.
void TestPrintFromWindows::withoutMailProgramOffersTheSave()
{
    QFETCH(int, exitCode);
    QFETCH(bool, accept);
    QFETCH(QString, said);
    const qint64 lp = f.store().insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Klient"_s}, {u"E_mail"_s, u"jan@firma.pl"_s}});
    const QString savePath = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".pdf"_s);

    const MailProgramStandIn mailProgram(exitCode);
    QWidget* w = f.open(tarn::app::kClients);
    // The answer must be in place before printing, because the question is asked during the click
    // inside printAndMail().
    f.prompt().scriptConfirm(accept);
    QString proposed;
    QCOMPARE(printAndMail(w, savePath, &proposed), u"Wyślij e-mailem"_s);

    QVERIFY2(f.prompt().errors().isEmpty(), qPrintable(f.prompt().errors().join(u'\n')));
    const auto confirms = f.prompt().calls(tarn::testsupport::PromptDouble::Kind::Confirm);
    QCOMPARE(confirms.size(), 1);
    QVERIFY2(confirms.at(0).message.contains(said), qPrintable(confirms.at(0).message));
    QVERIFY(confirms.at(0).message.contains(u"zapisać"_s));
    // The preview, then the file dialog only when the user accepted.
    QCOMPARE(f.prompt().calls(tarn::testsupport::PromptDouble::Kind::Exec).size(), accept ? 2 : 1);
    // The path is unique to the data row, so a file found there can only come from this row's
    // save. After a refusal nothing may have been written.
    QCOMPARE(QFileInfo::exists(savePath), accept);
    if (accept) {
        QCOMPARE(proposed, u"Klient_%1.pdf"_s.arg(lp));
        // Only the file's first bytes are checked, as pdftotext cannot be found in the row that
        // runs without xdg-email on PATH.
        QVERIFY(isPdf(savePath));
    }
    // With code -1 no script ran, so there is no record from which to find the attachment's
    // folder.
    if (exitCode >= 0)
        QDir(QFileInfo(optionValue(mailProgram.arguments(), u"--attach"_s)).path()).removeRecursively();
}

void TestPrintFromWindows::attachmentsAWeekOldAreRemoved()
{
    if (QStandardPaths::findExecutable(u"touch"_s).isEmpty())
        QSKIP("touch is not installed");
    // A message's file must outlive the program (the mail program may read it only when the user
    // sends), but not for ever.
    const QDir base(QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(u"poczta"_s));
    // Makes a folder with one attachment in it and sets the folder's time back by the given days.
    // The order matters: creating a file renews the folder's modification time, so touch must come
    // last. The file inside keeps its current time.
    const auto folderAged = [&](const QString& name, int days) {
        QVERIFY(base.mkpath(name));
        QFile file(base.filePath(name + u"/Oferta_1.pdf"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const qint64 when = QDateTime::currentDateTime().addDays(-days).toSecsSinceEpoch();
        // The form @seconds gives touch a moment counted from 1970, free of time zone and date
        // format.
        QCOMPARE(QProcess::execute(u"touch"_s, {u"-d"_s, u"@%1"_s.arg(when), base.filePath(name)}), 0);
    };
    // One folder on each side of the week: the mailing below must remove the one of 8 days and
    // leave the one of 6 days with its file.
    folderAged(u"sprzed-8-dni"_s, 8);
    folderAged(u"sprzed-6-dni"_s, 6);
    f.store().insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Klient"_s}, {u"E_mail"_s, u"jan@firma.pl"_s}});

    const MailProgramStandIn mailProgram(0);
    printAndMail(f.open(tarn::app::kClients));
    const QFileInfo attachment(optionValue(mailProgram.arguments(), u"--attach"_s));
    QVERIFY(attachment.exists());
    // Shows that the new attachment's folder lies directly in the same base folder as the two
    // planted ones. Otherwise the removal checks would be looking in the wrong place.
    QCOMPARE(QFileInfo(attachment.path()).dir().absolutePath(), base.absolutePath());
    QVERIFY(!base.exists(u"sprzed-8-dni"_s));
    QVERIFY(base.exists(u"sprzed-6-dni/Oferta_1.pdf"_s));
    QDir(attachment.path()).removeRecursively();
    // The cache folder outlasts the test, so the surviving folder is removed here to give the next
    // run a fresh start.
    QDir(base.filePath(u"sprzed-6-dni"_s)).removeRecursively();
}

QTEST_MAIN(TestPrintFromWindows)
#include "tst_print_from_windows.moc"

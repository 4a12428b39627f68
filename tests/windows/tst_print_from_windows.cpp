#include "clients_window.h"
#include "offers_window.h"
#include "prompt.h"
#include "realisation_window.h"
#include "report_output.h"
#include "report_preview.h"
#include "session.h"
#include "task_register_window.h"
#include "window_fixture.h"
#include "window_numbers.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
namespace s = tarn::session;
using namespace tarn::windows;

namespace {

QString pdfText(const QString& path)
{
    QProcess process;
    process.start(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

tarn::data::RecordSet& mainRecords(QWidget* w)
{
    if (auto* offers = qobject_cast<To03*>(w))
        return offers->ADODataSet1;
    if (auto* clients = qobject_cast<To04*>(w))
        return clients->ADODataSet1;
    if (auto* realisation = qobject_cast<To07*>(w))
        return realisation->ADODataSet1;
    return qobject_cast<To06*>(w)->ADODataSet1;
}

} // namespace

class TestPrintFromWindows : public QObject
{
    Q_OBJECT
    WindowFixture f;
    QTemporaryDir m_dir;

private slots:
    void initTestCase_data() { WindowFixture::addEngineRows(); }
    void initTestCase() { WindowFixture::setUpOnce(); }
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void printsTheCurrentRow_data();
    void printsTheCurrentRow();
};

void TestPrintFromWindows::printsTheCurrentRow_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QStringList>("printed");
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
    f.store().insert(u"realizacje"_s, {{u"id_zlec"_s, 2}, {u"pracownik_1"_s, u"Nowak Jan"_s}});
    f.store().insert(u"oferty"_s, {{u"temat_oferty"_s, u"Pierwsza oferta"_s}});
    f.store().insert(u"oferty"_s, {{u"temat_oferty"_s, u"Druga oferta"_s}});
    f.store().insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Pierwszy klient"_s}});
    f.store().insert(u"klienci"_s, {{u"Pelna_nazwa"_s, u"Drugi klient"_s}});

    QWidget* w = f.open(window);
    tarn::data::RecordSet& records = mainRecords(w);
    records.setRecNo(2);
    if (auto* realisation = qobject_cast<To07*>(w))
        realisation->PageControl1->setCurrentIndex(1);

    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".pdf"_s);
    // The preview's report is taken as the user's "save as PDF" would, instead of being shown.
    QString written = u"not written"_s;
    f.prompt().setExecHandler([&](QDialog& dialog) {
        if (auto* preview = qobject_cast<tarn::reports::ReportPreview*>(&dialog))
            written = tarn::reports::writePdf(preview->report(), path);
        return int(QDialog::Rejected);
    });
    f.click(w, u"SpeedButton9"_s);
    f.prompt().setExecHandler({});
    QVERIFY2(f.prompt().errors().isEmpty(), qPrintable(f.prompt().errors().join(u'\n')));
    QCOMPARE(f.prompt().calls(tarn::testsupport::PromptDouble::Kind::Exec).size(), 1);
    QCOMPARE(written, QString());

    const QString text = pdfText(path);
    for (const QString& expected : printed)
        QVERIFY2(text.contains(expected), qPrintable(text));
    QVERIFY2(!text.contains(u"Pierwsz"_s), qPrintable(text));
    // Printing moves no row and closes nothing.
    QVERIFY(records.isActive());
    QCOMPARE(records.recNo(), 2);
    QVERIFY(!f.isGreen(w));
}

QTEST_MAIN(TestPrintFromWindows)
#include "tst_print_from_windows.moc"

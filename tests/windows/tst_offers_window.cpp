#include "db_combo_box.h"
#include "db_edit.h"
#include "db_grid.h"
#include "db_lookup_combo_box.h"
#include "db_rich_edit.h"
#include "db_text.h"
#include "filter_controls.h"
#include "offers_window.h"
#include "client_pick.h"
#include "session.h"
#include "window_fixture.h"
#include "window_numbers.h"

#include <QTabWidget>
#include <QtTest>

using namespace Qt::StringLiterals;
namespace s = tarn::session;
using namespace tarn::windows;

class TestOffersWindow : public QObject
{
    Q_OBJECT
    WindowFixture f;

    void seedOffers()
    {
        f.store().insert(
            u"oferty"_s,
            {{u"temat_oferty"_s, u"Okna"_s}, {u"nazwa_klienta"_s, u"Alfa"_s}, {u"z_dnia"_s, QDate(2023, 7, 3)}});
        f.store().insert(u"oferty"_s, {{u"temat_oferty"_s, u"Dach"_s},
                                       {u"nazwa_klienta"_s, u"Beta"_s},
                                       {u"z_dnia"_s, QDate(2023, 7, 20)},
                                       {u"pracownik"_s, u"Nowak Jan"_s},
                                       {u"id_pracownika"_s, 2}});
        f.store().insert(
            u"oferty"_s,
            {{u"temat_oferty"_s, u"Drzwi"_s}, {u"nazwa_klienta"_s, u"Abba"_s}, {u"z_dnia"_s, QDate(2023, 6, 1)}});
    }
    void seedEmployees()
    {
        f.store().insert(u"pracownicy"_s, {{u"pracownik"_s, u"Adamska Ewa"_s}});
        f.store().insert(u"pracownicy"_s, {{u"pracownik"_s, u"Nowak Jan"_s}});
        f.store().insert(u"pracownicy"_s, {{u"pracownik"_s, u"Zieliński Piotr"_s}});
    }
    To03* openOffers() { return qobject_cast<To03*>(f.open(tarn::app::kOffers)); }

private slots:
    void initTestCase_data() { WindowFixture::addEngineRows(); }
    void initTestCase() { WindowFixture::setUpOnce(); }
    void init()
    {
        f.setUp();
        s::clientPick::clear();
        f.changeSession([](s::Session& session) {
            session.employeeName = u"Kowalski Adam"_s;
            session.employeeId = 7;
        });
    }
    void cleanup() { f.tearDown(); }

    void showListsEveryOfferInTheCurrentMonth();
    void addCarriesTheAuthor();
    void confirmCopiesTheEmployeeShown_data();
    void confirmCopiesTheEmployeeShown();
    void confirmReturnsToTheRowNumber();
    void confirmedOfferOutsideThePeriodDisappears();
    void searchFollowsTheTextAfterEachKey();
    void searchByATypedTextKeepsTheList();
    void clientButtonOnlyWhileEditing();
    void clearDescription();
};

void TestOffersWindow::showListsEveryOfferInTheCurrentMonth()
{
    seedOffers();
    To03* w = openOffers();
    QCOMPARE(w->windowTitle(), u"Oferty"_s);
    QCOMPARE(w->PageControl1->currentIndex(), 0);
    QCOMPARE(w->PageControl1->tabText(0), u"Lista ofert"_s);
    QCOMPARE(w->PageControl1->tabText(1), u"Szczegóły"_s);
    QCOMPARE(w->DateTimePicker1->date(), QDate(2023, 7, 1));
    QCOMPARE(w->DateTimePicker2->date(), QDate(2023, 7, 31));
    QCOMPARE(w->ComboBox1->currentText(), u"Lp"_s);
    QCOMPARE(w->ADODataSet1.commandText(), u"select * from oferty"_s);
    QCOMPARE(w->ADODataSet1.recordCount(), 3);
    QCOMPARE(f.focused(), w->DBGrid1);
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestOffersWindow::addCarriesTheAuthor()
{
    seedOffers();
    To03* w = openOffers();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    f.key(w, u"DBGrid1"_s, Qt::Key_Insert);
    QVERIFY(f.isGreen(w));
    QCOMPARE(f.focused(), w->DBGrid1); // the focus does not move
    QCOMPARE(w->ADODataSet1.fieldText(u"autor"_s), u"Kowalski Adam"_s);
    QCOMPARE(w->ADODataSet1.fieldValue(u"id_autora"_s).toInt(), 7);
    QVERIFY(w->ADODataSet1.fieldValue(u"dt"_s).toDateTime() >= before);
    QVERIFY(w->ADODataSet1.fieldValue(u"status"_s).isNull());
    f.click(w, u"SpeedButton4"_s);
    QCOMPARE(f.store().value(u"oferty"_s, 4, u"autor"_s).toString(), u"Kowalski Adam"_s);
    QCOMPARE(f.store().value(u"oferty"_s, 4, u"id_autora"_s).toLongLong(), 7);
    QVERIFY(!f.store().value(u"oferty"_s, 4, u"status"_s).isValid());
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestOffersWindow::confirmCopiesTheEmployeeShown_data()
{
    QTest::addColumn<int>("offer");      ///< row number of the offer edited
    QTest::addColumn<QString>("choose"); ///< employee chosen in the lookup list; empty: none
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QVariant>("id");
    QTest::newRow("chosen") << 1 << u"Zieliński Piotr"_s << QVariant(u"Zieliński Piotr"_s) << QVariant(3LL);
    QTest::newRow("none chosen, none assigned") << 1 << QString() << QVariant() << QVariant();
    QTest::newRow("none chosen, assigned before") << 2 << QString() << QVariant(u"Nowak Jan"_s) << QVariant(2LL);
    QTest::newRow("another chosen") << 2 << u"Adamska Ewa"_s << QVariant(u"Adamska Ewa"_s) << QVariant(1LL);
}

void TestOffersWindow::confirmCopiesTheEmployeeShown()
{
    QFETCH(int, offer);
    QFETCH(QString, choose);
    QFETCH(QVariant, name);
    QFETCH(QVariant, id);
    seedOffers();
    seedEmployees();
    To03* w = openOffers();
    w->ADODataSet1.setRecNo(offer);
    f.click(w, u"SpeedButton2"_s);
    QCOMPARE(f.focused(), w->DBEdit1);
    if (!choose.isEmpty()) {
        const int index = w->DBLookupComboBox1->findText(choose);
        w->DBLookupComboBox1->setCurrentIndex(index);
        emit w->DBLookupComboBox1->activated(index);
    }
    f.key(w, u"DBEdit1"_s, Qt::Key_Return);
    QVERIFY(!f.isGreen(w));
    QCOMPARE(f.store().value(u"oferty"_s, offer, u"pracownik"_s), name);
    QCOMPARE(f.store().value(u"oferty"_s, offer, u"id_pracownika"_s), id);
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestOffersWindow::confirmReturnsToTheRowNumber()
{
    seedOffers();
    To03* w = openOffers();
    w->ADODataSet1.setRecNo(2);
    f.click(w, u"SpeedButton2"_s);
    QTest::keyClicks(w->DBEdit2, u" i rynny"_s);
    f.click(w, u"SpeedButton4"_s);
    QVERIFY(!f.isGreen(w));
    QCOMPARE(w->ADODataSet1.recNo(), 2);
    QCOMPARE(w->DBText2->text(), u"2"_s);
    QCOMPARE(f.store().value(u"oferty"_s, 2, u"temat_oferty"_s).toString(), u"Dach i rynny"_s);
    QCOMPARE(f.focused(), w->DBGrid1);
}

void TestOffersWindow::confirmedOfferOutsideThePeriodDisappears()
{
    seedOffers();
    To03* w = openOffers();
    QTest::keyClick(w->Edit1, Qt::Key_Return); // the period statement
    QCOMPARE(w->ADODataSet1.recordCount(), 2);
    f.click(w, u"SpeedButton1"_s);
    w->ADODataSet1.setFieldValue(u"z_dnia"_s, QDate(2023, 8, 1));
    f.click(w, u"SpeedButton4"_s);
    QCOMPARE(f.store().count(u"oferty"_s), 4);
    QCOMPARE(w->ADODataSet1.recordCount(), 2);
    QVERIFY(!f.isGreen(w));
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestOffersWindow::searchFollowsTheTextAfterEachKey()
{
    seedOffers();
    To03* w = openOffers();
    w->ComboBox1->setCurrentIndexQuietly(1); // "Klient"
    QSignalSpy runs(&w->ADODataSet1, &tarn::data::RecordSet::rowsChanged);
    w->Edit1->setFocus();
    QTest::keyClick(w->Edit1, Qt::Key_A);
    QVERIFY(w->ADODataSet1.commandText().contains(u"'%a%'"_s));
    QCOMPARE(w->ADODataSet1.recordCount(), 2); // "Abba" lies before the period
    QTest::keyClick(w->Edit1, Qt::Key_L);
    QVERIFY(w->ADODataSet1.commandText().contains(u"'%al%'"_s));
    QCOMPARE(w->ADODataSet1.recordCount(), 1); // "Alfa", in the period
    const QString statement = w->ADODataSet1.commandText();
    runs.clear();
    QTest::keyClick(w->Edit1, Qt::Key_Left); // the text stays as it was: nothing re-runs
    QCOMPARE(runs.count(), 0);
    QTest::keyClick(w->Edit1, Qt::Key_Return);
    QVERIFY(runs.count() > 0);
    QCOMPARE(w->ADODataSet1.commandText(), statement);
    QCOMPARE(f.focused(), w->DBGrid1);

    // Esc clears the search and lists the whole period.
    w->Edit1->setFocus();
    QTest::keyClick(w->Edit1, Qt::Key_Escape);
    QCOMPARE(w->Edit1->text(), QString());
    QCOMPARE(w->ADODataSet1.recordCount(), 2);
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestOffersWindow::searchByATypedTextKeepsTheList()
{
    seedOffers();
    To03* w = openOffers();
    const QString before = w->ADODataSet1.commandText();
    w->ComboBox1->setEditText(u"Numer"_s);
    w->Edit1->setFocus();
    QTest::keyClicks(w->Edit1, u"5"_s);
    QTest::keyClick(w->Edit1, Qt::Key_Return);
    QVERIFY(w->ADODataSet1.isActive());
    QCOMPARE(w->ADODataSet1.commandText(), before);
    QCOMPARE(w->ADODataSet1.recordCount(), 3);
    f.click(w, u"SpeedButton1"_s); // Add works on the list
    QVERIFY(w->ADODataSet1.isEditing());
    QVERIFY(f.prompt().errors().isEmpty());
}

void TestOffersWindow::clientButtonOnlyWhileEditing()
{
    To03* w = openOffers();
    f.click(w, u"SpeedButton5"_s);
    QVERIFY(!s::clientPick::isRequested(tarn::app::kOffers));
    QCOMPARE(s::registry::isOpen(tarn::app::kClients), false);
    f.click(w, u"SpeedButton1"_s);
    f.click(w, u"SpeedButton5"_s);
    QVERIFY(s::clientPick::isRequested(tarn::app::kOffers));
    QCOMPARE(s::registry::isOpen(tarn::app::kClients), true);
    QVERIFY(f.isGreen(w));
}

void TestOffersWindow::clearDescription()
{
    f.store().insert(u"oferty"_s, {{u"temat_oferty"_s, u"Okna"_s}, {u"opis_oferty"_s, u"stary opis"_s}});
    To03* w = openOffers();
    w->PageControl1->setCurrentIndex(1);
    f.click(w, u"SpeedButton6"_s); // browse: refused with the record set's message
    QCOMPARE(f.prompt().errors().size(), 1);
    QCOMPARE(f.store().value(u"oferty"_s, 1, u"opis_oferty"_s).toString(), u"stary opis"_s);
    f.prompt().clear();

    auto onTab = [&](int tab, const QString& button) {
        w->PageControl1->setCurrentIndex(tab);
        f.click(w, button);
    };
    onTab(0, u"SpeedButton2"_s);
    onTab(1, u"SpeedButton6"_s);
    QCOMPARE(w->DBRichEdit1->toPlainText(), QString());
    onTab(0, u"SpeedButton3"_s); // Anuluj brings it back
    QCOMPARE(w->DBRichEdit1->toPlainText(), u"stary opis"_s);
    onTab(0, u"SpeedButton2"_s);
    onTab(1, u"SpeedButton6"_s);
    onTab(0, u"SpeedButton4"_s);
    QVERIFY(!f.store().value(u"oferty"_s, 1, u"opis_oferty"_s).isValid());
    QVERIFY(f.prompt().errors().isEmpty());
}

QTEST_MAIN(TestOffersWindow)
#include "tst_offers_window.moc"

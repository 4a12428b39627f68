#include "controls_test.h"

#include "data_error.h"
#include "dates.h"
#include "db_combo_box.h"
#include "db_date_edit.h"
#include "db_edit.h"
#include "db_lookup_combo_box.h"
#include "db_memo.h"
#include "db_rich_edit.h"
#include "db_text.h"
#include "rtf.h"
#include "schema.h"
#include "store_fixture.h"

#include <QScopeGuard>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using namespace tarn::widgets;
using tarn::data::DataSource;

namespace {

enum class Control { Edit, Combo, FixedCombo, Memo, Rich, Date };

template <typename T>
T* bound(DataSource* source, const QString& field, QWidget* parent)
{
    auto* w = new T(parent);
    w->setDataSource(source);
    w->setDataField(field);
    return w;
}

QWidget* makeControl(Control kind, DataSource* source, const QString& field, QWidget* parent)
{
    switch (kind) {
    case Control::Edit:
        return bound<DBEdit>(source, field, parent);
    case Control::Combo:
    case Control::FixedCombo: {
        auto* box = bound<DBComboBox>(source, field, parent);
        box->addItems(tarn::data::vocab::offerStatuses());
        box->setFixedList(kind == Control::FixedCombo);
        return box;
    }
    case Control::Memo:
        return bound<DBMemo>(source, field, parent);
    case Control::Rich:
        return bound<DBRichEdit>(source, field, parent);
    case Control::Date:
        return bound<DBDateEdit>(source, field, parent);
    }
    return nullptr;
}

void setDataReadOnly(QWidget* w)
{
    if (auto* e = qobject_cast<DBEdit*>(w))
        e->setDataReadOnly(true);
    else if (auto* c = qobject_cast<BoundComboBox*>(w))
        c->setDataReadOnly(true);
    else if (auto* m = qobject_cast<DBMemo*>(w))
        m->setDataReadOnly(true);
    else if (auto* r = qobject_cast<DBRichEdit*>(w))
        r->setDataReadOnly(true);
}

QString shownText(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        return m->toPlainText();
    if (auto* r = qobject_cast<QTextEdit*>(w))
        return r->toPlainText();
    return {};
}

// QTest::keyClicks sends Latin-1 only; Polish letters go in as key events carrying their text.
void typeText(QWidget* w, const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(w, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void compareValue(const QVariant& actual, const QVariant& expected)
{
    if (expected.isNull())
        QVERIFY2(actual.isNull(), qPrintable(actual.toString()));
    else
        QCOMPARE(actual.toString(), expected.toString());
}

/// The Offers window's employee list: shows and writes `pracownik`, listing the employees.
void bindEmployeeLookup(DBLookupComboBox& lookup, StoreFixture& f)
{
    lookup.setListSource(&f.employeesSource);
    lookup.setKeyField(u"pracownik"_s);
    lookup.setListField(u"pracownik"_s);
    lookup.setDataSource(&f.offersSource);
    lookup.setDataField(u"pracownik"_s);
}

} // namespace

void ControlsTest::dbTextShowsFieldText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expected");
    QTest::newRow("value") << u"temat_oferty"_s << u""_s << u"Dach"_s;
    QTest::newRow("null field") << u"status"_s << u""_s << u""_s;
    QTest::newRow("no current row") << u"temat_oferty"_s << u"empty"_s << u""_s;
    QTest::newRow("new row's key before post") << u"lp"_s << u"append"_s << u""_s;
}

void ControlsTest::dbTextShowsFieldText()
{
    QFETCH(QString, field);
    QFETCH(QString, setup);
    QFETCH(QString, expected);
    StoreFixture f;
    DBText label;
    label.setDataSource(&f.offersSource);
    label.setDataField(field);
    if (setup == u"empty")
        f.reopenOffers(u"select * from oferty where lp = -1"_s);
    else if (setup == u"append")
        f.offers.append();
    QCOMPARE(label.text(), expected);
}

void ControlsTest::typingRefused_data()
{
    QTest::addColumn<Control>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("edit, browsing") << Control::Edit << u"temat_oferty"_s << false << false;
    QTest::newRow("list, browsing") << Control::Combo << u"temat_oferty"_s << false << false;
    QTest::newRow("fixed list, browsing") << Control::FixedCombo << u"status"_s << false << false;
    QTest::newRow("memo, browsing") << Control::Memo << u"temat_oferty"_s << false << false;
    QTest::newRow("rich edit, browsing") << Control::Rich << u"opis_oferty"_s << false << false;
    QTest::newRow("date edit, browsing") << Control::Date << u"z_dnia"_s << false << false;
    QTest::newRow("read-only edit, editing") << Control::Edit << u"temat_oferty"_s << true << true;
    QTest::newRow("read-only rich edit, editing") << Control::Rich << u"opis_oferty"_s << true << true;
}

void ControlsTest::typingRefused()
{
    QFETCH(Control, kind);
    QFETCH(QString, field);
    QFETCH(bool, editing);
    QFETCH(bool, readOnly);
    StoreFixture f;
    QWidget window;
    QWidget* w = makeControl(kind, &f.offersSource, field, &window);
    if (readOnly)
        setDataReadOnly(w);
    if (editing)
        f.offers.edit();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    w->setFocus();
    const QVariant before = f.offers.fieldValue(field);
    const QString shown = shownText(w);

    QTest::keyClicks(w, u"x1-"_s);
    for (const auto key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Down, Qt::Key_F4})
        QTest::keyClick(w, key);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_B, Qt::ControlModifier);

    QCOMPARE(shownText(w), shown);
    QCOMPARE(f.offers.fieldValue(field), before);
    QCOMPARE(f.offers.isModified(), false);
    QVERIFY(w->hasFocus());
    if (auto* line = qobject_cast<QLineEdit*>(w); line && !shown.isEmpty()) {
        // The caret still moves, so the text can be read and copied.
        QTest::keyClick(w, Qt::Key_Home);
        QCOMPARE(line->cursorPosition(), 0);
        QTest::keyClick(w, Qt::Key_End);
        QCOMPARE(line->cursorPosition(), shown.size());
    }
}

void ControlsTest::typingWritten_data()
{
    QTest::addColumn<Control>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("edit, text") << Control::Edit << u"temat_oferty"_s << u"Brama"_s << QVariant(u"Brama"_s);
    QTest::newRow("edit, number") << Control::Edit << u"id_klienta"_s << u"12"_s << QVariant(12);
    QTest::newRow("edit, number emptied") << Control::Edit << u"id_klienta"_s << u""_s << QVariant();
    QTest::newRow("edit, date emptied") << Control::Edit << u"z_dnia"_s << u""_s << QVariant();
    QTest::newRow("list, free text") << Control::Combo << u"status"_s << u"Własny"_s << QVariant(u"Własny"_s);
    QTest::newRow("memo") << Control::Memo << u"temat_oferty"_s << u"Brama"_s << QVariant(u"Brama"_s);
    QTest::newRow("date edit, date") << Control::Date << u"z_dnia"_s << u"2024-12-31"_s
                                     << QVariant(QDate(2024, 12, 31));
    QTest::newRow("date edit, left empty") << Control::Date << u"z_dnia"_s << u""_s << QVariant();
}

void ControlsTest::typingWritten()
{
    QFETCH(Control, kind);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QVariant, expected);
    StoreFixture f;
    QWidget window;
    QWidget* w = makeControl(kind, &f.offersSource, field, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    f.offers.edit();
    w->setFocus();

    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Backspace);
    typeText(w, typed);
    compareValue(f.offers.fieldValue(field), expected);
    QCOMPARE(shownText(w), typed);

    // Leaving the control changes neither the field nor what it shows.
    w->clearFocus();
    compareValue(f.offers.fieldValue(field), expected);
    QCOMPARE(shownText(w), typed);
}

void ControlsTest::unfinishedDateIsNotWritten()
{
    StoreFixture f;
    QWidget window;
    auto* date = bound<DBDateEdit>(&f.offersSource, u"z_dnia"_s, &window);
    auto* other = new DBEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(date->text(), u"2024-03-05"_s);
    f.offers.edit();
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Backspace);
    QTest::keyClick(date, Qt::Key_Backspace);
    QTest::keyClicks(date, u"3"_s);
    QCOMPARE(f.offers.fieldValue(u"z_dnia"_s), QVariant(QDate(2024, 3, 5)));

    other->setFocus();
    QCOMPARE(date->text(), u"2024-03-05"_s);
    QVERIFY(f.prompt.errors().isEmpty());
}

void ControlsTest::dateEditKeepsTimeOfDayAcrossClockChange()
{
    // A day moved into the spring clock change keeps its 02:30; a local-time value would make it 03:30.
    const QByteArray oldZone = qgetenv("TZ");
    const auto restore = qScopeGuard([&] { oldZone.isNull() ? qunsetenv("TZ") : qputenv("TZ", oldZone); });
    qputenv("TZ", "Europe/Warsaw");
    const QDateTime local(QDate(2023, 3, 26), QTime(2, 30));
    if (local.isValid() && local.time() == QTime(2, 30))
        QSKIP("no time zone with the spring clock change here");

    StoreFixture f;
    QWidget window;
    auto* date = bound<DBDateEdit>(&f.offersSource, u"dt"_s, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    f.offers.edit();
    f.offers.setFieldValue(u"dt"_s, tarn::data::dates::wallClock(QDate(2023, 3, 25), QTime(2, 30)));
    QCOMPARE(date->text(), u"2023-03-25"_s);
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Backspace);
    QTest::keyClicks(date, u"6"_s);
    QCOMPARE(tarn::data::dates::storedText(f.offers.fieldValue(u"dt"_s).toDateTime()), u"2023-03-26 02:30:00"_s);
    QCOMPARE(f.offers.fieldText(u"dt"_s), u"2023-03-26 02:30"_s);
}

void ControlsTest::keyDownComesFirst()
{
    StoreFixture f;
    DBEdit edit;
    edit.setDataSource(&f.offersSource);
    edit.setDataField(u"temat_oferty"_s);
    QString seen;
    QObject::connect(&edit, &DBEdit::keyDown, &edit, [&](QKeyEvent* event) {
        seen = edit.text();
        // A window's Enter handler starts editing; the key then reaches the edit as usual.
        if (event->key() == Qt::Key_Insert)
            f.offers.edit();
    });
    QTest::keyClick(&edit, Qt::Key_Insert);
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_X);
    QCOMPARE(seen, u"Dach"_s);
    QCOMPARE(f.offers.fieldValue(u"temat_oferty"_s).toString(), u"Dachx"_s);
}

void ControlsTest::fixedListShowsOnlyItems()
{
    StoreFixture f;
    f.offers.setRecNo(2);
    f.offers.edit();
    f.offers.setFieldValue(u"status"_s, u"Spoza listy"_s);
    DBComboBox box;
    box.addItems(tarn::data::vocab::offerStatuses());
    box.setFixedList(true);
    box.setDataSource(&f.offersSource);
    box.setDataField(u"status"_s);
    QCOMPARE(box.currentIndex(), -1);

    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(f.offers.fieldValue(u"status"_s).toString(), tarn::data::vocab::offerStatuses().first());
}

void ControlsTest::lookupKeepsListOnFieldRow()
{
    StoreFixture f;
    DBLookupComboBox lookup;
    bindEmployeeLookup(lookup, f);
    QCOMPARE(lookup.count(), 3);
    QCOMPARE(lookup.currentText(), u"Kowalska Anna"_s);
    QCOMPARE(f.employees.recNo(), 2);

    f.offers.setRecNo(3); // "Nowak Jan": the first row of that name
    QCOMPARE(f.employees.recNo(), 1);
    f.offers.setRecNo(2); // no employee: the list stays where it is
    QCOMPARE(lookup.currentIndex(), -1);
    QCOMPARE(f.employees.recNo(), 1);
}

void ControlsTest::lookupChoiceMovesListToChosenRow()
{
    StoreFixture f;
    DBLookupComboBox lookup;
    bindEmployeeLookup(lookup, f);
    f.offers.edit();

    QTest::keyClick(&lookup, Qt::Key_Down); // from "Kowalska Anna" to the second "Nowak Jan"
    QCOMPARE(f.offers.fieldValue(u"pracownik"_s).toString(), u"Nowak Jan"_s);
    QCOMPARE(f.employees.recNo(), 3);
    QCOMPARE(lookup.currentIndex(), 2);
}

void ControlsTest::lookupChoiceRefusedWhileBrowsing()
{
    StoreFixture f;
    DBLookupComboBox lookup;
    bindEmployeeLookup(lookup, f);

    QTest::keyClick(&lookup, Qt::Key_Down);
    emit lookup.activated(0);
    QCOMPARE(lookup.currentText(), u"Kowalska Anna"_s);
    QCOMPARE(f.offers.fieldValue(u"pracownik"_s).toString(), u"Kowalska Anna"_s);
    QCOMPARE(f.employees.recNo(), 2);
    QVERIFY(f.prompt.errors().isEmpty());
}

void ControlsTest::richEditRoundTrip()
{
    StoreFixture f;
    QWidget window;
    auto* rich = bound<DBRichEdit>(&f.offersSource, u"opis_oferty"_s, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(rich->toPlainText().trimmed(), u"Pierwszy opis"_s);
    f.offers.edit();
    rich->setFocus();
    QTest::keyClick(rich, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(rich, u"Gruby"_s);
    QTest::keyClick(rich, Qt::Key_Return);
    typeText(rich, u"zwykły"_s);
    QTest::keyClick(rich, Qt::Key_Home);
    QTest::keyClick(rich, Qt::Key_Up);
    QTest::keyClick(rich, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(rich, Qt::Key_B, Qt::ControlModifier);

    const QString stored = f.offers.fieldValue(u"opis_oferty"_s).toString();
    QVERIFY(tarn::richtext::isRtf(stored));
    QTextDocument back;
    tarn::richtext::readRtf(stored, &back);
    QCOMPARE(back.toPlainText().trimmed(), u"Gruby\nzwykły"_s);
    QCOMPARE(back.firstBlock().begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
    QVERIFY(back.lastBlock().begin().fragment().charFormat().fontWeight() < QFont::Bold);

    f.offers.post();
    DBRichEdit reader;
    reader.setDataSource(&f.offersSource);
    reader.setDataField(u"opis_oferty"_s);
    QCOMPARE(reader.toPlainText().trimmed(), u"Gruby\nzwykły"_s);
}

void ControlsTest::richEditUntouchedWhileBrowsing()
{
    StoreFixture f;
    QWidget window;
    auto* rich = bound<DBRichEdit>(&f.offersSource, u"opis_oferty"_s, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QVariant before = f.offers.fieldValue(u"opis_oferty"_s);
    rich->setFocus();
    QTest::keyClick(rich, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(rich, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(rich, u"abc"_s);
    QTest::keyClick(rich, Qt::Key_Return);
    QCOMPARE(f.offers.fieldValue(u"opis_oferty"_s), before);
    QCOMPARE(rich->toPlainText().trimmed(), u"Pierwszy opis"_s);

    // Moving to another row and back shows the stored text again, not a stale document.
    f.offers.setRecNo(2);
    QCOMPARE(rich->toPlainText(), QString());
    f.offers.setRecNo(1);
    QCOMPARE(rich->toPlainText().trimmed(), u"Pierwszy opis"_s);
}

void ControlsTest::richEditClearField()
{
    StoreFixture f;
    DBRichEdit rich;
    rich.setDataSource(&f.offersSource);
    rich.setDataField(u"opis_oferty"_s);
    QVERIFY_THROWS_EXCEPTION(tarn::data::DataError, rich.clearField());
    QVERIFY(!f.offers.fieldValue(u"opis_oferty"_s).isNull());

    f.offers.edit();
    rich.clearField();
    QVERIFY(f.offers.fieldValue(u"opis_oferty"_s).isNull());
    QCOMPARE(rich.toPlainText(), QString());
}

void ControlsTest::enterThatStartsEditingTypesNothing()
{
    StoreFixture f;
    DBRichEdit rich;
    rich.setDataSource(&f.offersSource);
    rich.setDataField(u"opis_oferty"_s);
    QObject::connect(&rich, &DBRichEdit::keyDown, &rich, [&](QKeyEvent* event) {
        if (event->key() == Qt::Key_Return && !f.offers.isEditing())
            f.offers.edit();
    });
    QTest::keyClick(&rich, Qt::Key_Return);
    QCOMPARE(f.offers.state(), tarn::data::RecordSetState::Edit);
    QVERIFY(!f.offers.isModified());

    // Once editing, Enter makes a new line.
    const int blocks = rich.document()->blockCount();
    QTest::keyClick(&rich, Qt::Key_Return);
    QVERIFY(f.offers.isModified());
    QCOMPARE(rich.document()->blockCount(), blocks + 1);
}

/*
 * Drives the data-bound widgets with key events and checks what reaches the record set and the
 * store. A control is bound to a field through a DataSource; the test puts f.offers into edit
 * mode, types, and compares the shown text, the field value and, after a post, the stored row.
 * Plain edits, lists and memos write the field while the user types, but a rich edit holds its
 * change until the row is written. Every test builds its own StoreFixture, so no change carries
 * over, and windows are declared after it so that their controls go before the data they are bound
 * to.
 */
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
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <functional>

using namespace Qt::StringLiterals;
using namespace tarn::widgets;
using tarn::data::DataSource;
using tarn::data::RecordSetState;

namespace {

// A description as a Windows rich edit (WordPad) stores it: indents, paragraph spacing, a bullet
// list, a picture and a table, none of which the editor's own markup would write the same way.
const QString kWordPadDescription =
    uR"({\rtf1\ansi\ansicpg1250\deff0\nouicompat\deflang1045{\fonttbl{\f0\fnil\fcharset238 Calibri;}{\f1\fnil\fcharset2 Symbol;}}
{\*\generator Riched20 10.0.19041}\viewkind4\uc1 
\pard\li720\sa200\sl276\slmult1\f0\fs22\lang1045 Wci\'eaty akapit\par
\pard{\pntext\f1\'b7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'b7}}\fi-360\li720\sa200\sl276\slmult1 pierwszy\par
{\pntext\f1\'b7\tab}drugi\par
\pard\sa200\sl276\slmult1{\pict\wmetafile8\picw265\pich265\picwgoal150\pichgoal150 0100090000036e0000000000}\par
\trowd\cellx2000\cellx4000\intbl A\cell B\cell\row
\pard\sa200\sl276\slmult1 Koniec\par
}
)"_s;

// Names the control for a data row. Combo and FixedCombo create the same class and differ only in
// setFixedList.
enum class Control { Edit, Combo, FixedCombo, Memo, Rich, Date };

// Creates a control and binds it, source first and then field. The parent owns the control, so
// callers keep only a plain pointer and never delete it.
template <typename T>
T* bound(DataSource* source, const QString& field, QWidget* parent)
{
    auto* w = new T(parent);
    w->setDataSource(source);
    w->setDataField(field);
    return w;
}

// Builds the control for a data row. The switch has no default, so a compiler can warn when a new
// Control value isn't handled; the nullptr at the end is reached only by a value outside the enum.
QWidget* makeControl(Control kind, DataSource* source, const QString& field, QWidget* parent)
{
    switch (kind) {
    case Control::Edit:
        return bound<DBEdit>(source, field, parent);
    case Control::Combo:
    case Control::FixedCombo: {
        auto* box = bound<DBComboBox>(source, field, parent);
        // Both kinds get the same list of offer statuses, even when the bound field is another one
        // such as temat_oferty or id_klienta.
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

// Each control class has its own setDataReadOnly, so the widget is tried against them in turn. A
// widget that matches none is left as it is, without an error.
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

// Reads the text through the Qt base classes, so it needs no knowledge of the bound controls. For
// a rich edit only the plain text is returned, so a change of formatting doesn't show here.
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
    // The split is at 128, not at the end of Latin-1: "W" (87) goes through keyClick, while "ł"
    // (322) and also "ó" (243) are sent as events with their text.
    for (const QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(w, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Compares values by their text, so an expected int 12 equals a stored 64-bit 12, and null matches
// null only. A failed check leaves just this helper: the failure is recorded, but the calling test
// goes on.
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
    // The key field and the list field are the same, so the text the user picks is also the value
    // written to the offer. The sources belong to the fixture, which must outlive the lookup.
    lookup.setListSource(&f.employeesSource);
    lookup.setKeyField(u"pracownik"_s);
    lookup.setListField(u"pracownik"_s);
    lookup.setDataSource(&f.offersSource);
    lookup.setDataField(u"pracownik"_s);
}

} // namespace

// The setup column names what happens to the record set after the label is bound; an empty one
// means nothing. A null field, a missing row and a key not yet assigned must all show as empty
// text.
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
    // The label is bound before the data changes, so it has to follow its source. The query for lp
    // = -1 finds no row and leaves the record set without a current one.
    if (setup == u"empty")
        f.reopenOffers(u"select * from oferty where lp = -1"_s);
    else if (setup == u"append")
        f.offers.append();
    QCOMPARE(label.text(), expected);
}

// Covers two separate reasons to refuse typing: the record set isn't in edit mode, or it is but
// the control is read-only.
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
    // The window is shown before setFocus because a hidden widget can't hold the focus, and the
    // test checks below that the control still has it after the refused keys.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    w->setFocus();
    // Both values are taken after edit() and setFocus, so only the effect of the keys is compared.
    const QVariant before = f.offers.fieldValue(field);
    const QString shown = shownText(w);

    // Goes beyond plain characters: Backspace and Delete remove text, Down and F4 work on a list,
    // Ctrl+V pastes and Ctrl+B makes rich text bold. Each is a separate way to change the control.
    QTest::keyClicks(w, u"x1-"_s);
    for (const auto key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Down, Qt::Key_F4})
        QTest::keyClick(w, key);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_B, Qt::ControlModifier);

    QCOMPARE(shownText(w), shown);
    QCOMPARE(f.offers.fieldValue(field), before);
    QCOMPARE(f.offers.isModified(), false);
    QVERIFY(w->hasFocus());
    // Skipped for empty text, where Home and End both leave the caret at 0 and would prove
    // nothing.
    if (auto* line = qobject_cast<QLineEdit*>(w); line && !shown.isEmpty()) {
        // The caret still moves, so the text can be read and copied.
        QTest::keyClick(w, Qt::Key_Home);
        QCOMPARE(line->cursorPosition(), 0);
        QTest::keyClick(w, Qt::Key_End);
        QCOMPARE(line->cursorPosition(), shown.size());
    }
}

// An emptied number or date is expected as null, not as 0 or an empty text. There is no rich edit
// here, because that control doesn't write its field while the user types.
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

    // Clears the control first, so the typed text replaces the old value. For the rows that type
    // nothing, this clearing is itself the change being tested.
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Backspace);
    typeText(w, typed);
    // Checked while the control still has the focus, so the value must have been written by the
    // typing and not by leaving the control.
    compareValue(f.offers.fieldValue(field), expected);
    QCOMPARE(shownText(w), typed);

    // Leaving the control changes neither the field nor what it shows.
    w->clearFocus();
    compareValue(f.offers.fieldValue(field), expected);
    QCOMPARE(shownText(w), typed);
}

// A half-typed date stays in the control only; the field keeps its last good value.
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
    // Two Backspaces and a 3 turn 2024-03-05 into 2024-03-3, which isn't a complete date, so the
    // field must still hold March 5th.
    QTest::keyClick(date, Qt::Key_Backspace);
    QTest::keyClick(date, Qt::Key_Backspace);
    QTest::keyClicks(date, u"3"_s);
    QCOMPARE(f.offers.fieldValue(u"z_dnia"_s), QVariant(QDate(2024, 3, 5)));

    // Leaving the edit neither loses the typed text nor shows a box: the post judges it.
    other->setFocus();
    QCOMPARE(date->text(), u"2024-03-3"_s);
    QCOMPARE(f.offers.fieldValue(u"z_dnia"_s), QVariant(QDate(2024, 3, 5)));
    QVERIFY(f.prompt.errors().isEmpty());
}

void ControlsTest::dateEditKeepsTimeOfDayAcrossClockChange()
{
    // A day moved into the spring clock change keeps its 02:30; a local-time value would make it 03:30.
    const QByteArray oldZone = qgetenv("TZ");
    // Set up before the variable is changed, so that every way out, QSKIP included, puts it back.
    // A null value means TZ wasn't set at all, and then it is removed again instead of being set
    // to an empty text.
    const auto restore = qScopeGuard([&] { oldZone.isNull() ? qunsetenv("TZ") : qputenv("TZ", oldZone); });
    qputenv("TZ", "Europe/Warsaw");
    // In Warsaw the clocks went from 02:00 to 03:00 on that day, so 02:30 doesn't exist as a local
    // time. If Qt still accepts it, the zone didn't take effect and the test would prove nothing,
    // so it is skipped.
    const QDateTime local(QDate(2023, 3, 26), QTime(2, 30));
    if (local.isValid() && local.time() == QTime(2, 30))
        QSKIP("no time zone with the spring clock change here");

    StoreFixture f;
    QWidget window;
    auto* date = bound<DBDateEdit>(&f.offersSource, u"dt"_s, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    f.offers.edit();
    // Starts a day earlier, when 02:30 does exist. The control shows only the date, so the time of
    // day can survive only if the control takes it from the field.
    f.offers.setFieldValue(u"dt"_s, tarn::data::dates::wallClock(QDate(2023, 3, 25), QTime(2, 30)));
    QCOMPARE(date->text(), u"2023-03-25"_s);
    date->setFocus();
    // Replacing the last digit turns 2023-03-25 into 2023-03-26. In between the text is 2023-03-2,
    // which must not be written as a date or cost the field its time.
    QTest::keyClick(date, Qt::Key_Backspace);
    QTest::keyClicks(date, u"6"_s);
    QCOMPARE(tarn::data::dates::storedText(f.offers.fieldValue(u"dt"_s).toDateTime()), u"2023-03-26 02:30:00"_s);
    QCOMPARE(f.offers.fieldText(u"dt"_s), u"2023-03-26 02:30"_s);
}

// The keyDown signal has to come before the edit handles the key, so that a handler can still
// change the state the key meets.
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
    // Insert makes the handler start editing, End puts the caret behind "Dach", and X then gives
    // "Dachx". The handler saw "Dach" at that last key, which proves that it ran before the letter
    // was added.
    QTest::keyClick(&edit, Qt::Key_Insert);
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_X);
    QCOMPARE(seen, u"Dach"_s);
    QCOMPARE(f.offers.fieldValue(u"temat_oferty"_s).toString(), u"Dachx"_s);
}

// A fixed list has no item for a value from elsewhere, so it shows no selection, while the field
// keeps its value until the user chooses.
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

    // From index -1, Down goes to index 0, so the first status is written.
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(f.offers.fieldValue(u"status"_s).toString(), tarn::data::vocab::offerStatuses().first());
}

// When the offer changes, the lookup moves the employees record set to the row with the same name,
// so both stay in step.
void ControlsTest::lookupKeepsListOnFieldRow()
{
    StoreFixture f;
    DBLookupComboBox lookup;
    bindEmployeeLookup(lookup, f);
    // The list shows all three employees although two share a name. Binding alone already moves
    // the employees to row 2, the one named in the first offer.
    QCOMPARE(lookup.count(), 3);
    QCOMPARE(lookup.currentText(), u"Kowalska Anna"_s);
    QCOMPARE(f.employees.recNo(), 2);

    f.offers.setRecNo(3); // "Nowak Jan": the first row of that name
    QCOMPARE(f.employees.recNo(), 1);
    f.offers.setRecNo(2); // no employee: the list stays where it is
    QCOMPARE(lookup.currentIndex(), -1);
    QCOMPARE(f.employees.recNo(), 1);
}

// The chosen name occurs in rows 1 and 3. Searching for it again after the choice would end on row
// 1, so the list has to keep the row the user picked.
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

// Outside edit mode neither way of choosing may have an effect: not the shown text, not the field,
// not the row of the employees.
void ControlsTest::lookupChoiceRefusedWhileBrowsing()
{
    StoreFixture f;
    DBLookupComboBox lookup;
    bindEmployeeLookup(lookup, f);

    QTest::keyClick(&lookup, Qt::Key_Down);
    // Emits the combo box's own signal, as a pick from the open list would, and so reaches the
    // handler without a key.
    emit lookup.activated(0);
    QCOMPARE(lookup.currentText(), u"Kowalska Anna"_s);
    QCOMPARE(f.offers.fieldValue(u"pracownik"_s).toString(), u"Kowalska Anna"_s);
    QCOMPARE(f.employees.recNo(), 2);
    QVERIFY(f.prompt.errors().isEmpty());
}

// Follows formatted text through the whole path: typed into the control, written as RTF by the
// post, parsed back into a document and shown by a second control.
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
    // Typing over the selection leaves two paragraphs, "Gruby" and "zwykły". Home and Up bring the
    // caret to the start of the first, Shift+End selects that line, and Ctrl+B makes only this
    // selection bold.
    QTest::keyClick(rich, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(rich, u"Gruby"_s);
    QTest::keyClick(rich, Qt::Key_Return);
    typeText(rich, u"zwykły"_s);
    QTest::keyClick(rich, Qt::Key_Home);
    QTest::keyClick(rich, Qt::Key_Up);
    QTest::keyClick(rich, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(rich, Qt::Key_B, Qt::ControlModifier);

    f.offers.post();
    const QString stored = f.store.value(u"oferty"_s, f.firstOffer, u"opis_oferty"_s).toString();
    QVERIFY(tarn::richtext::isRtf(stored));
    QTextDocument back;
    tarn::richtext::readRtf(stored, &back);
    QCOMPARE(back.toPlainText().trimmed(), u"Gruby\nzwykły"_s);
    // The first fragment of each paragraph is checked, so bold must be stored for the first line
    // and must not spread to the last.
    QCOMPARE(back.firstBlock().begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
    QVERIFY(back.lastBlock().begin().fragment().charFormat().fontWeight() < QFont::Bold);

    // Bound only after the post, so it can't have kept any of the typed text and has to build its
    // document from the field.
    DBRichEdit reader;
    reader.setDataSource(&f.offersSource);
    reader.setDataField(u"opis_oferty"_s);
    QCOMPARE(reader.toPlainText().trimmed(), u"Gruby\nzwykły"_s);
}

// Formatting, typing and Enter are all refused while browsing, even with the whole text selected.
// The field is compared as stored, so a rewrite with the same visible text would fail too.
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
    // Clearing is refused with an exception while browsing, and the field must still hold its
    // value afterwards.
    QVERIFY_THROWS_EXCEPTION(tarn::data::DataError, rich.clearField());
    QVERIFY(!f.offers.fieldValue(u"opis_oferty"_s).isNull());

    f.offers.edit();
    // In edit mode the field becomes null at once, without a post, and the control is emptied with
    // it.
    rich.clearField();
    QVERIFY(f.offers.fieldValue(u"opis_oferty"_s).isNull());
    QCOMPARE(rich.toPlainText(), QString());
}

// The handler switches to edit mode while Enter is being handled. That same key must not then be
// taken as input, or opening a record for editing would already change it.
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
    // The new line is still held by the rich edit. updateRecord makes the controls hand over what
    // they hold, and only then can isModified report the change.
    f.offers.updateRecord();
    QVERIFY(f.offers.isModified());
    QCOMPARE(rich.document()->blockCount(), blocks + 1);
}

// Three ways to write the row: an explicit post, moving to the next row, and a batch update. Each
// has to collect the typed value first, although the control never loses the focus.
void ControlsTest::typedValueWrittenWithRow_data()
{
    QTest::addColumn<Control>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("write"); // what the window does with the focus still in the control
    QTest::newRow("edit, post") << Control::Edit << u"temat_oferty"_s << u"Brama"_s << u"post"_s;
    QTest::newRow("list with free text, post") << Control::Combo << u"status"_s << u"Własny"_s << u"post"_s;
    QTest::newRow("date edit, post") << Control::Date << u"na_dzien"_s << u"2025-01-31"_s << u"post"_s;
    QTest::newRow("rich edit, post") << Control::Rich << u"opis_oferty"_s << u"Nowy opis"_s << u"post"_s;
    QTest::newRow("rich edit, move") << Control::Rich << u"opis_oferty"_s << u"Nowy opis"_s << u"move"_s;
    QTest::newRow("rich edit, batch") << Control::Rich << u"opis_oferty"_s << u"Nowy opis"_s << u"batch"_s;
    QTest::newRow("number edit, move") << Control::Edit << u"id_klienta"_s << u"42"_s << u"move"_s;
}

void ControlsTest::typedValueWrittenWithRow()
{
    QFETCH(Control, kind);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, write);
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
    // Confirm is a flat button: the value is still in the control that has the focus.
    QVERIFY(w->hasFocus());

    if (write == u"post"_s)
        f.offers.post();
    else if (write == u"move"_s)
        f.offers.next();
    else
        f.offers.updateBatch();
    QCOMPARE(f.offers.state(), RecordSetState::Browse);
    // Reads the first offer by its key, because after next() the record set stands on another row.
    QString stored = f.store.value(u"oferty"_s, f.firstOffer, field).toString();
    // A rich edit stores RTF, so its text is extracted before it is compared with what was typed.
    if (kind == Control::Rich)
        stored = tarn::richtext::toPlainText(stored).trimmed();
    QCOMPARE(stored, typed);
    QVERIFY(f.prompt.errors().isEmpty());
}

// These texts may be left in a control while typing but are no values: February 2024 ends on the
// 29th, 2024-03 has no day, and a lone minus has no digits.
void ControlsTest::badTypedValueStopsPost_data()
{
    QTest::addColumn<Control>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::newRow("impossible day") << Control::Date << u"z_dnia"_s << u"2024-02-30"_s;
    QTest::newRow("unfinished date") << Control::Date << u"z_dnia"_s << u"2024-03"_s;
    QTest::newRow("minus alone") << Control::Edit << u"id_klienta"_s << u"-"_s;
}

void ControlsTest::badTypedValueStopsPost()
{
    QFETCH(Control, kind);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    StoreFixture f;
    QWidget window;
    QWidget* w = makeControl(kind, &f.offersSource, field, &window);
    // A second control makes a valid change to the same row. It shows that one bad value holds
    // back the whole row: the stored temat_oferty must stay "Dach".
    auto* subject = bound<DBEdit>(&f.offersSource, u"temat_oferty"_s, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QVariant before = f.store.value(u"oferty"_s, f.firstOffer, field);
    f.offers.edit();
    subject->setFocus();
    QTest::keyClicks(subject, u"!"_s);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Backspace);
    typeText(w, typed);
    QVERIFY(f.prompt.errors().isEmpty()); // no box while typing

    // Both writes are tried on the same unsaved row, so the second also proves that the first
    // refusal left the row, the mode and the typed text as they were. The std::function wrappers
    // are needed because two lambdas have different types and can't share one list.
    for (const auto& write :
         {std::function<void()>([&] { f.offers.post(); }), std::function<void()>([&] { f.offers.next(); })}) {
        try {
            write();
            QFAIL("written");
        } catch (const tarn::data::DataError& e) {
            // The message has to name the field, so that the user can tell which control to
            // correct.
            QVERIFY2(e.message().contains(field), qPrintable(e.message()));
        }
        QCOMPARE(f.offers.state(), RecordSetState::Edit);
        QCOMPARE(f.offers.recNo(), 1);
        QCOMPARE(shownText(w), typed); // left for the user to correct
        QCOMPARE(f.store.value(u"oferty"_s, f.firstOffer, field), before);
        QCOMPARE(f.store.value(u"oferty"_s, f.firstOffer, u"temat_oferty"_s), QVariant(u"Dach"_s));
    }
    // Cancel drops the typed text with the row.
    f.offers.cancel();
    QCOMPARE(shownText(w), f.offers.fieldText(field));
    // This edit and post must not throw: if the control still held the bad text after the cancel,
    // the post would be refused again.
    f.offers.edit();
    f.offers.post();
}

void ControlsTest::pendingTextFollowsSourceToAnotherRecordSet()
{
    // A rich edit's change waits until the row is written, so it must reach the record set its
    // source shows now, not the one the control was bound to first.
    StoreFixture f;
    // A second record set with the same connection and query, so both can stand on the same stored
    // offer while only this one is put into edit mode.
    tarn::data::RecordSet other;
    other.setConnection(&f.connection);
    other.setCommandText(u"select * from oferty"_s);
    other.open();
    QWidget window;
    QWidget* w = makeControl(Control::Rich, &f.offersSource, u"opis_oferty"_s, &window);
    // The control is already bound when its source changes over. From here on, a post of the other
    // record set has to ask this control for its text.
    f.offersSource.setDataSet(&other);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    other.edit();
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Backspace);
    typeText(w, u"Nowy opis"_s);
    other.post();
    const QString stored = f.store.value(u"oferty"_s, f.firstOffer, u"opis_oferty"_s).toString();
    QCOMPARE(tarn::richtext::toPlainText(stored).trimmed(), u"Nowy opis"_s);
}

// Characters that can't belong to a whole number are dropped one by one while typing goes on, so
// 1.5 leaves 15 and not 1 or 2. A minus counts only at the start: -3 stays, but 3-4 becomes 34.
void ControlsTest::wholeNumberTyping_data()
{
    QTest::addColumn<Control>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("edit, decimal point") << Control::Edit << u"1.5"_s << u"15"_s;
    QTest::newRow("edit, decimal comma") << Control::Edit << u"2,5"_s << u"25"_s;
    QTest::newRow("edit, letter") << Control::Edit << u"7a"_s << u"7"_s;
    QTest::newRow("edit, minus inside") << Control::Edit << u"3-4"_s << u"34"_s;
    QTest::newRow("edit, negative") << Control::Edit << u"-3"_s << u"-3"_s;
    QTest::newRow("list, decimal point") << Control::Combo << u"1.5"_s << u"15"_s;
}

void ControlsTest::wholeNumberTyping()
{
    QFETCH(Control, kind);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    StoreFixture f;
    QWidget window;
    QWidget* w = makeControl(kind, &f.offersSource, u"id_klienta"_s, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    f.offers.edit();
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Backspace);
    typeText(w, typed);
    QCOMPARE(shownText(w), shown);
    // The expected value comes from the shown text, so what the user sees and what the field holds
    // must be the same number.
    QCOMPARE(f.offers.fieldValue(u"id_klienta"_s), QVariant(shown.toLongLong()));
    QVERIFY(f.prompt.errors().isEmpty());
}

// In the first four cases the stored text must stay exactly as it was. The last two really change
// it, and then the layout the user didn't touch has to survive the rewrite.
void ControlsTest::richEditKeepsWhatItCannotShow_data()
{
    QTest::addColumn<QString>("use");
    QTest::newRow("only looked at") << u"look"_s;
    QTest::newRow("editing, not changed") << u"edit"_s;
    QTest::newRow("caret moved, undone typing") << u"undo"_s;
    QTest::newRow("typing cancelled, then editing again") << u"cancel"_s;
    QTest::newRow("typed") << u"type"_s;
    QTest::newRow("formatting only") << u"bold"_s;
}

void ControlsTest::richEditKeepsWhatItCannotShow()
{
    QFETCH(QString, use);
    StoreFixture f;
    // Inserts an offer of its own with the WordPad text and reopens the record set on that row
    // alone, so the other offers play no part.
    const qint64 lp = f.store.insert(u"oferty"_s, {{u"opis_oferty"_s, kWordPadDescription}});
    f.reopenOffers(u"select * from oferty where lp = %1"_s.arg(lp));
    QWidget window;
    auto* rich = bound<DBRichEdit>(&f.offersSource, u"opis_oferty"_s, &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(rich->toPlainText().contains(u"pierwszy"_s));
    // Connected after the description is loaded, so it counts only the writes made from here on.
    QSignalSpy written(&f.offers, &tarn::data::RecordSet::fieldChanged);

    rich->setFocus();
    if (use != u"look"_s)
        f.offers.edit();
    // Moving the caret isn't a change, so in the "edit" case the post below must not rewrite the
    // description.
    QTest::keyClick(rich, Qt::Key_End, Qt::ControlModifier);
    if (use == u"type"_s || use == u"undo"_s || use == u"cancel"_s)
        QTest::keyClicks(rich, u" i dalej"_s);
    // The cancel brings the stored text back into the control. Editing starts again without
    // typing, so the change already dropped must not turn up in the post.
    if (use == u"cancel"_s) {
        f.offers.cancel();
        QVERIFY(!rich->toPlainText().contains(u"i dalej"_s));
        f.offers.edit();
    }
    // One Ctrl+Z has to take back the whole typed run. The control is then back at the loaded text
    // and has nothing to write.
    if (use == u"undo"_s)
        QTest::keyClick(rich, Qt::Key_Z, Qt::ControlModifier);
    if (use == u"bold"_s) {
        QTest::keyClick(rich, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(rich, Qt::Key_B, Qt::ControlModifier);
    }
    QCOMPARE(written.count(), 0); // typing does not re-write the field on every key
    if (use != u"look"_s)
        f.offers.post();

    const QString stored = f.store.value(u"oferty"_s, lp, u"opis_oferty"_s).toString();
    // Compared as raw RTF, character for character. Equal visible text wouldn't be enough, because
    // a rewrite would drop parts the editor can't show, such as the picture data.
    if (use != u"type"_s && use != u"bold"_s) {
        QCOMPARE(stored, kWordPadDescription);
        return;
    }
    // The whole change reaches the field in a single write, made during the post.
    QCOMPARE(written.count(), 1);
    QTextDocument back;
    tarn::richtext::readRtf(stored, &back);
    if (use == u"type"_s)
        QVERIFY2(back.toPlainText().contains(u"i dalej"_s), qPrintable(back.toPlainText()));
    else
        QCOMPARE(back.firstBlock().begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
    const QTextBlock indented = back.firstBlock();
    QCOMPARE(indented.text(), u"Wcięty akapit"_s);
    // RTF measures in twips, 1440 to the inch, and 96 pixels make an inch, so a pixel is 15 twips.
    // The indent of 720 is 48 pixels, and the spacing of 200 is 13.33, which is why the product is
    // rounded.
    QCOMPARE(qRound(indented.blockFormat().leftMargin() * 15), 720);
    QCOMPARE(qRound(indented.blockFormat().bottomMargin() * 15), 200);
    QCOMPARE(indented.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    // In RTF a multiple line spacing of 240 means single, so 276 is 115 percent, and 115 * 2.4
    // gives 276 again.
    QCOMPARE(qRound(indented.blockFormat().lineHeight() * 2.4), 276);
    const QTextBlock first = indented.next();
    const QTextBlock second = first.next();
    QCOMPARE(first.text(), u"pierwszy"_s);
    QCOMPARE(second.text(), u"drugi"_s);
    // Both items must point to the same QTextList. Two lists of one item each would look alike on
    // screen but be separate lists.
    QVERIFY(first.textList() && first.textList() == second.textList());
    QCOMPARE(first.textList()->format().style(), QTextListFormat::ListDisc);
    // The second item has no indent of its own in the RTF and takes it from the paragraph before,
    // so it must also come back as 720.
    QCOMPARE(qRound(second.blockFormat().leftMargin() * 15), 720);
    // The paragraph after "drugi" starts with \pard, which resets the paragraph settings, so the
    // list has to end there.
    QVERIFY(!second.next().textList());
}

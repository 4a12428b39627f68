/*
 * Checks the session's date texts, the clock text and the yes-or-no question put to the user. The
 * date rows pass a Session through setCurrent() and read it back through current(), so each row
 * replaces the session left by the one before. The question is tested on a real modal message box,
 * answered from a queued timer call.
 */
#include "session.h"
#include "main_window.h"
#include "polish_dialogs.h"
#include "prompt.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <QtTest>

using namespace Qt::StringLiterals;
namespace s = tarn::session;

class TestSession : public QObject
{
    Q_OBJECT
private slots:
    void dateTexts_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("dayText");
        QTest::newRow("single digits") << QDate(2023, 7, 8) << u"2023"_s << u"07"_s << u"08"_s;
        QTest::newRow("year end") << QDate(2023, 12, 31) << u"2023"_s << u"12"_s << u"31"_s;
        // Years are padded to four digits: 987 reads 0987 and 9 reads 0009, while year() still
        // returns the plain number.
        QTest::newRow("short year") << QDate(987, 1, 5) << u"0987"_s << u"01"_s << u"05"_s;
        QTest::newRow("year 9") << QDate(9, 10, 10) << u"0009"_s << u"10"_s << u"10"_s;
    }
    void dateTexts()
    {
        QFETCH(QDate, day);
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, dayText);
        s::Session session;
        session.today = day;
        s::setCurrent(session);
        QCOMPARE(s::current().yearText(), year);
        QCOMPARE(s::current().monthText(), month);
        QCOMPARE(s::current().dayText(), dayText);
        QCOMPARE(s::current().today, day);
        QCOMPARE(s::current().year(), day.year());
    }

    void clockLeavesOutMidnight()
    {
        // A time of exactly 00:00:00 leaves only the date; any part of 09:05:07 is written with
        // two digits.
        QCOMPARE(tarn::app::clockText(QDateTime(QDate(2023, 7, 8), QTime(0, 0))), u"2023-07-08"_s);
        QCOMPARE(tarn::app::clockText(QDateTime(QDate(2023, 7, 8), QTime(9, 5, 7))), u"2023-07-08 09:05:07"_s);
    }

    void deleteQuestionKeepsItsWordsWhenQtSpeaksPolish()
    {
        if (!tarn::app::installPolishQtDialogs())
            QSKIP("Qt's Polish translations (qt6-translations-l10n) are not installed");
        // Proves that Qt's own texts are Polish by now. Without it the English button texts below
        // would also pass with no translation loaded.
        QCOMPARE(QMessageBox::tr("Show Details..."), u"Pokaż szczegóły..."_s);

        QString caption;
        QStringList buttons;
        // confirm() blocks until the box is answered, so this call is queued beforehand and runs
        // inside the box's event loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            caption = box->windowTitle();
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            // Cancel closes the box and lets confirm() return false.
            box->button(QMessageBox::Cancel)->click();
        });
        QVERIFY(!s::prompt().confirm(u"Confirm"_s, u"Delete record?"_s));
        QCOMPARE(caption, u"Confirm"_s);
        // Button order differs between platforms and styles, so only the set of texts is compared.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{u"Cancel"_s, u"OK"_s}));
    }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"

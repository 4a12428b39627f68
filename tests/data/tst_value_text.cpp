// How values read for a person, and that the text a control shows is written back as the same value.
#include "data_error.h"
#include "value_conversion.h"
#include "value_text.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace tarn::data;

// addColumn and QFETCH carry the kind through Qt's meta-type system; the macro stands outside any
// namespace, so the name is written in full.
Q_DECLARE_METATYPE(tarn::data::ColumnKind)

class TestValueText : public QObject
{
    Q_OBJECT

private slots:
    void shownAndWrittenBack_data()
    {
        QTest::addColumn<ColumnKind>("kind");
        QTest::addColumn<QVariant>("stored"); // as the store holds it
        QTest::addColumn<QString>("shown");

        // A null shows as empty text, and empty text for a Number column must come back as null,
        // not as 0.
        QTest::newRow("null") << ColumnKind::Number << QVariant() << QString();
        QTest::newRow("key without separators") << ColumnKind::Key << QVariant(qint64(1234)) << u"1234"_s;
        QTest::newRow("negative whole number") << ColumnKind::Integer << QVariant(qint64(-40)) << u"-40"_s;
        QTest::newRow("real with a decimal comma") << ColumnKind::Number << QVariant(1234567.5) << u"1234567,5"_s;
        QTest::newRow("negative fraction") << ColumnKind::Number << QVariant(-0.25) << u"-0,25"_s;
        QTest::newRow("whole real") << ColumnKind::Number << QVariant(12.0) << u"12"_s;
        // 0.1 has no exact binary form; printing 17 digits would show 0,10000000000000001 instead
        // of 0,1.
        QTest::newRow("shortest digits") << ColumnKind::Number << QVariant(0.1) << u"0,1"_s;
        QTest::newRow("day") << ColumnKind::Date << QVariant(u"2023-07-05"_s) << u"2023-07-05"_s;
        // A stored day without a time means midnight, so no 00:00 is shown, and writing back must
        // not add one.
        QTest::newRow("date-time at midnight") << ColumnKind::DateTime << QVariant(u"2023-07-05"_s) << u"2023-07-05"_s;
        // Zero seconds are left out of the shown text, yet toStored has to put ":00" back or the
        // stored text would change.
        QTest::newRow("date-time, whole minute")
            << ColumnKind::DateTime << QVariant(u"2023-07-05 08:09:00"_s) << u"2023-07-05 08:09"_s;
        QTest::newRow("date-time with seconds")
            << ColumnKind::DateTime << QVariant(u"2023-07-05 08:09:10"_s) << u"2023-07-05 08:09:10"_s;
        QTest::newRow("text stays as it is") << ColumnKind::Text << QVariant(u"1,5 m²"_s) << u"1,5 m²"_s;
    }

    void shownAndWrittenBack()
    {
        QFETCH(ColumnKind, kind);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        const QVariant value = values::toCaller(kind, stored);
        QCOMPARE(values::displayText(value), shown);
        const QVariant back = values::toStored(kind, shown, u"kolumna"_s);
        // Null is compared on its own, as an invalid QVariant and a typed null need not compare
        // equal; the values are compared only when there is one.
        QCOMPARE(back.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(back, stored);
    }

    void typedNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored"); // invalid when refused
        QTest::newRow("comma") << u"12,5"_s << QVariant(12.5);
        QTest::newRow("point") << u"12.5"_s << QVariant(12.5);
        QTest::newRow("whole") << u" 7 "_s << QVariant(qint64(7));
        // A double would change these; the text reaches the server's numeric exactly.
        QTest::newRow("more digits than a double holds")
            << u"12345678901234567890,125"_s << QVariant(u"12345678901234567890.125"_s);
        // One above the largest qint64, 9223372036854775807, so this whole number is kept as text
        // too.
        QTest::newRow("2^63") << u"9223372036854775808"_s << QVariant(u"9223372036854775808"_s);
        QTest::newRow("fifteen digits stay a number") << u"123456789012,345"_s << QVariant(123456789012.345);
        QTest::newRow("grouped is refused") << u"1 234,5"_s << QVariant();
        QTest::newRow("two commas are refused") << u"1,2,3"_s << QVariant();
    }

    void typedNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        try {
            // toStored either returns or throws, so a row with an invalid expected value fails if
            // the next line is reached, and the message prints what was accepted.
            const QVariant got = values::toStored(ColumnKind::Number, typed, u"razem"_s);
            QVERIFY2(stored.isValid(), qPrintable(got.toString()));
            QCOMPARE(got, stored);
        } catch (const DataError& e) {
            QVERIFY2(!stored.isValid(), qPrintable(e.message()));
            // The column name given to toStored has to appear in the message, so that the person
            // can tell which value was refused.
            QVERIFY(e.message().contains(u"razem"_s));
        }
    }
};

QTEST_GUILESS_MAIN(TestValueText)
#include "tst_value_text.moc"

/*
 * Checks translateStatement, which turns a window's select text into table, columns, WHERE, binds
 * and ORDER BY, with literals replaced by ? and moved to the binds in reading order. Accepted
 * texts are compared part by part, and refused ones by the character position named in the
 * DataError. Other tests run the translated condition in an in-memory SQLite database, pass in a
 * collation for text columns, or let SqliteEngine::restrictToCandidates append index lookups to
 * the condition. Qt Test runs a slot's _data function first, and the slot then reads each row by
 * column name with QFETCH.
 */
#include "statement_translator.h"

#include <QDateTime>
#include <QTest>

#include "sqlite_database.h"
#include "sqlite_engine.h"
#include "sqlite_statement.h"

using namespace Qt::StringLiterals;
using tarn::data::DataError;
using tarn::data::translateStatement;

namespace {

// Takes qint64 so that a literal such as 12 gives a 64-bit QVariant. A plain QVariant(12) would
// hold an int and fail the metaType comparison in translates().
QVariant n(qint64 v)
{
    return QVariant::fromValue(v);
}
QVariant d(double v)
{
    return QVariant::fromValue(v);
}
QVariant s(const QString& v)
{
    return v;
}

// The condition expected for a July period, shared by rows that spell their dates differently. It
// has two placeholders, so a row using it ends its binds with july1 and july31, in that order.
const QString julyWhere = uR"(("z_dnia" >= ?) AND ("z_dnia" <= ?))"_s;
const QString july1 = u"2023-07-01"_s;
const QString july31 = u"2023-07-31"_s;

} // namespace

// The private slots are the tests. A slot and its _data partner are matched by name, so renaming
// one without the other leaves the test without its rows.
class TestStatementTranslator : public QObject
{
    Q_OBJECT

private slots:
    void translates_data();
    void translates();
    void refuses_data();
    void refuses();
    void selectsRowsInSqlite_data();
    void selectsRowsInSqlite();
    void collatesTextColumns_data();
    void collatesTextColumns();
    void narrowsSubstringSearches_data();
    void narrowsSubstringSearches();
};

// The columns after "text" mirror the parts of the translated statement. Each row must stream its
// values in the order of the addColumn calls and with the same types, as Qt Test checks the type
// of what is streamed.
void TestStatementTranslator::translates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QVariantList>("binds");
    QTest::addColumn<QString>("orderBy");

    // Adds a row for a bare select, where everything but the table must come out empty. The table
    // name is expected just as written, so klienci and Klienci give different results.
    const auto base = [](const char* tag, const QString& table) {
        QTest::newRow(tag) << u"select * from "_s + table << table << QStringList() << QString() << QVariantList()
                           << QString();
    };
    base("base uprawnienia", u"uprawnienia"_s);
    base("base klienci", u"klienci"_s);
    base("base Klienci", u"Klienci"_s);
    base("base pracownicy", u"pracownicy"_s);
    base("base oferty", u"oferty"_s);
    base("base lista_zadan", u"lista_zadan"_s);
    base("base realizacje", u"realizacje"_s);

    // Both quoted texts leave the SQL and come back as binds, while the parentheses of the source
    // stay in the condition.
    QTest::newRow("sign-in") << u"select * from uprawnienia where (uzytkownik='tulip') and (haslo='tulip')"_s
                             << u"uprawnienia"_s << QStringList() << uR"(("uzytkownik" = ?) AND ("haslo" = ?))"_s
                             << QVariantList{s(u"tulip"_s), s(u"tulip"_s)} << QString();

    QTest::newRow("tasks period")
        << u"select * from lista_zadan where (z_dnia>=#2023-07-01#) and (z_dnia<=#2023-07-31#)"_s << u"lista_zadan"_s
        << QStringList() << julyWhere << QVariantList{s(july1), s(july31)} << QString();
    // An unquoted number after LIKE is bound as the integer 12, not as the text "12". Its bind
    // comes before the two dates because its condition stands first.
    QTest::newRow("tasks Lp")
        << u"select * from lista_zadan where (lp LIKE 12) and (z_dnia>=#2023-07-01#) and (z_dnia<=#2023-07-31#)"_s
        << u"lista_zadan"_s << QStringList() << uR"(("lp" LIKE ?) AND )"_s + julyWhere
        << QVariantList{n(12), s(july1), s(july31)} << QString();
    QTest::newRow("tasks Klient")
        << u"select * from lista_zadan where nazwa_klienta  LIKE '%łódź%' and (z_dnia>=#2023-07-01#) and (z_dnia<=#2023-07-31#)"_s
        << u"lista_zadan"_s << QStringList() << uR"("nazwa_klienta" LIKE ? AND )"_s + julyWhere
        << QVariantList{s(u"%łódź%"_s), s(july1), s(july31)} << QString();
    // An empty search box gives the pattern %%. It is kept as an ordinary bind and not dropped
    // from the condition, so the SQL has the same shape as for a filled box.
    QTest::newRow("tasks Temat")
        << u"select * from lista_zadan where Temat  LIKE '%%' and (z_dnia>=#2023-07-01#) and (z_dnia<=#2023-07-31#)"_s
        << u"lista_zadan"_s << QStringList() << uR"("Temat" LIKE ? AND )"_s + julyWhere
        << QVariantList{s(u"%%"_s), s(july1), s(july31)} << QString();

    // Dotted dates are read day first: 01.07.2023 becomes 2023-07-01, the same bind as the
    // year-first spelling in the rows above.
    QTest::newRow("offers period") << u"select * from oferty where (z_dnia>=#01.07.2023#) and (z_dnia<=#31.07.2023#)"_s
                                   << u"oferty"_s << QStringList() << julyWhere << QVariantList{s(july1), s(july31)}
                                   << QString();
    QTest::newRow("offers Lp")
        << u"select * from oferty where (lp =7) and (z_dnia>=#2023-07-01#) and (z_dnia<=#2023-07-31#)"_s << u"oferty"_s
        << QStringList() << uR"(("lp" = ?) AND )"_s + julyWhere << QVariantList{n(7), s(july1), s(july31)} << QString();
    // There is no space between the closing parenthesis and "and", so words have to be split at
    // punctuation as well as at blanks.
    QTest::newRow("offers Klient")
        << u"select * from oferty where (nazwa_klienta  LIKE '%Kowalski%')and (z_dnia>=#2023-07-01#) and (z_dnia<=#2023-07-31#)"_s
        << u"oferty"_s << QStringList() << uR"(("nazwa_klienta" LIKE ?) AND )"_s + julyWhere
        << QVariantList{s(u"%Kowalski%"_s), s(july1), s(july31)} << QString();
    QTest::newRow("offers Temat")
        << u"select * from oferty where (Temat_oferty  LIKE '%dach%')and (z_dnia>=#2023-07-01#) and (z_dnia<=#2023-07-31#)"_s
        << u"oferty"_s << QStringList() << uR"(("Temat_oferty" LIKE ?) AND )"_s + julyWhere
        << QVariantList{s(u"%dach%"_s), s(july1), s(july31)} << QString();

    QTest::newRow("clients Lp") << u"select * from Klienci where lp LIKE 12"_s << u"Klienci"_s << QStringList()
                                << uR"("lp" LIKE ?)"_s << QVariantList{n(12)} << QString();
    QTest::newRow("clients full name") << u"select * from Klienci where pelna_nazwa LIKE '%abc%'"_s << u"Klienci"_s
                                       << QStringList() << uR"("pelna_nazwa" LIKE ?)"_s << QVariantList{s(u"%abc%"_s)}
                                       << QString();
    QTest::newRow("clients NIP") << u"select * from Klienci where nip LIKE '%521%'"_s << u"Klienci"_s << QStringList()
                                 << uR"("nip" LIKE ?)"_s << QVariantList{s(u"%521%"_s)} << QString();

    // ORDER BY carries no values, so it is rebuilt from quoted names alone. A column without a
    // direction gets none in the result.
    QTest::newRow("dictionary group") << u"select * from Slowniki where grupa='Jm' order by grupa,nazwa"_s
                                      << u"Slowniki"_s << QStringList() << uR"("grupa" = ?)"_s
                                      << QVariantList{s(u"Jm"_s)} << uR"("grupa", "nazwa")"_s;
    QTest::newRow("employees units") << u"select * from Slowniki where grupa='Komórka zakładowa' "_s << u"Slowniki"_s
                                     << QStringList() << uR"("grupa" = ?)"_s << QVariantList{s(u"Komórka zakładowa"_s)}
                                     << QString();
    QTest::newRow("realisation") << u"select * from realizacje where (id_zlec =15) "_s << u"realizacje"_s
                                 << QStringList() << uR"(("id_zlec" = ?))"_s << QVariantList{n(15)} << QString();

    // Literals and names beyond the windows' own statements.
    QTest::newRow("doubled quote") << u"select * from klienci where nazwisko='O''Brien'"_s << u"klienci"_s
                                   << QStringList() << uR"("nazwisko" = ?)"_s << QVariantList{s(u"O'Brien"_s)}
                                   << QString();
    // Semicolons, comment marks, # and double quotes inside single quotes are part of the text.
    // The same characters outside quotes are refused in refuses_data.
    QTest::newRow("text that looks like SQL")
        << u"select * from klienci where uwagi LIKE '%; drop table klienci; -- /* # \" %'"_s << u"klienci"_s
        << QStringList() << uR"("uwagi" LIKE ?)"_s << QVariantList{s(u"%; drop table klienci; -- /* # \" %"_s)}
        << QString();
    // A slashed date is read month first, so 7/31/2023 13:05 becomes 2023-07-31 13:05:00. A time
    // of midnight is left out: 31.07.2023 0:00:00 becomes 2023-07-31 alone.
    QTest::newRow("dates with times")
        << u"select * from t where z_dnia between #7/31/2023 13:05# and #31.07.2023 0:00:00#"_s << u"t"_s
        << QStringList() << uR"("z_dnia" BETWEEN ? AND ?)"_s
        << QVariantList{s(u"2023-07-31 13:05:00"_s), s(u"2023-07-31"_s)} << QString();
    // The type follows the value, not the spelling: 3.0 becomes the integer 3, while 2.5 and .5
    // stay doubles. Twenty nines exceed the 64-bit maximum of 9223372036854775807, so that number
    // becomes the double 1e20. A leading minus is part of the bound value.
    QTest::newRow("numbers") << u"select * from t where a in (1, -2, 2.5, 3.0, 99999999999999999999, .5)"_s << u"t"_s
                             << QStringList() << uR"("a" IN (?, ?, ?, ?, ?, ?))"_s
                             << QVariantList{n(1), n(-2), d(2.5), n(3), d(1e20), d(0.5)} << QString();
    // Keywords come out in capitals whatever their case in the source, and != is rewritten as <>.
    // NOT stays in front of its parenthesised group, since moving or dropping the parentheses
    // would change what it negates.
    QTest::newRow("operators")
        << u"SELECT * FROM t WHERE NOT (a<>1 OR b!=2) AND c<3 AND d>4 AND e<=5 AND f>=-6 AND g IS NULL AND h is not null"_s
        << u"t"_s << QStringList()
        << uR"(NOT ("a" <> ? OR "b" <> ?) AND "c" < ? AND "d" > ? AND "e" <= ? AND "f" >= ? AND "g" IS NULL AND "h" IS NOT NULL)"_s
        << QVariantList{n(1), n(2), n(3), n(4), n(5), n(-6)} << QString();
    QTest::newRow("negated predicates")
        << u"select * from t where a not like 'x%' and b not in ('p') and c not between 1 and 2"_s << u"t"_s
        << QStringList() << uR"("a" NOT LIKE ? AND "b" NOT IN (?) AND "c" NOT BETWEEN ? AND ?)"_s
        << QVariantList{s(u"x%"_s), s(u"p"_s), n(1), n(2)} << QString();
    // Parentheses appear only where the source has them, so precedence is left as it was. The last
    // operand is a column and adds no bind, which leaves 1, 2 and 4.
    QTest::newRow("arithmetic") << u"select * from t where (a+1)*2 - b/4 > c"_s << u"t"_s << QStringList()
                                << uR"(("a" + ?) * ? - "b" / ? > "c")"_s << QVariantList{n(1), n(2), n(4)} << QString();
    // Names in brackets may hold spaces and Polish letters and come out in double quotes. One
    // closing semicolon with blanks after it is accepted, whereas a second semicolon is refused at
    // its own place.
    QTest::newRow("columns, brackets, order")
        << u"select lp, [Pełna nazwa], żółw_1 from [Stare dane] order by żółw_1 desc, lp ASC ;  \n"_s << u"Stare dane"_s
        << QStringList{u"lp"_s, u"Pełna nazwa"_s, u"żółw_1"_s} << QString() << QVariantList()
        << uR"("żółw_1" DESC, "lp" ASC)"_s;
    // Brackets turn a keyword into a plain name. Without them, "keyword as column" in refuses_data
    // expects an error.
    QTest::newRow("bracketed keyword") << u"select * from [order] where ([select]=1)"_s << u"order"_s << QStringList()
                                       << uR"(("select" = ?))"_s << QVariantList{n(1)} << QString();
}

// Compares the parts one by one, so that a failure names the part that differs.
void TestStatementTranslator::translates()
{
    QFETCH(QString, text);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QString, where);
    QFETCH(QVariantList, binds);
    QFETCH(QString, orderBy);

    const auto st = translateStatement(text);
    QCOMPARE(st.table, table);
    QCOMPARE(st.columns, columns);
    QCOMPARE(st.where, where);
    QCOMPARE(st.orderBy, orderBy);
    // The sizes are compared first because a failed QCOMPARE leaves the function, which keeps the
    // indexing in the loop within range.
    QCOMPARE(st.whereBinds.size(), binds.size());
    for (qsizetype i = 0; i < binds.size(); ++i) {
        // QVariant treats numbers of different types as equal when their values match, so an
        // integer 3 would pass for a double 3.0. The types are therefore compared separately.
        QCOMPARE(st.whereBinds[i].metaType(), binds[i].metaType());
        QCOMPARE(st.whereBinds[i], binds[i]);
    }
}

// Each row is a text that must throw. The place counts characters of the whole text from 1 and is
// the start of the first piece that can't be accepted, so adding a blank to a text shifts its
// number.
void TestStatementTranslator::refuses_data()
{
    QTest::addColumn<QString>("text");
    // 1-based place the message must point at; 0 for the end of the text, -1 for no place.
    QTest::addColumn<int>("place");

    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("blank") << u" \n\t"_s << -1;

    // Positions 1 to 16 hold the first statement with its semicolon and 17 is a blank, so the
    // second select starts at 18. The semicolon itself is allowed.
    QTest::newRow("second statement") << u"select * from t; select * from u"_s << 18;
    QTest::newRow("two semicolons") << u"select * from t;;"_s << 17;
    // The quote after % ends the text at 48 and the semicolon at 49 is allowed, so the error falls
    // on drop at 51.
    QTest::newRow("search text ending the statement")
        << u"select * from Klienci where pelna_nazwa LIKE '%'; drop table klienci; --%'"_s << 51;
    // The text '%a' closes at 49 with a letter right behind it. The expected place is that closing
    // quote, not the letter at 50.
    QTest::newRow("quote in search text") << u"select * from Klienci where pelna_nazwa LIKE '%a'b%'"_s << 49;
    // The comment mark at 57 is reported, although the constant comparison 1=1 already stands at
    // 53.
    QTest::newRow("or 1=1 with comment")
        << u"select * from lista_zadan where Temat  LIKE '%x' or 1=1 --%' and (z_dnia>=#2023-07-01#)"_s << 57;
    // A comparison must involve a column. Here both sides are constants, and the place is the
    // first of them, at 46.
    QTest::newRow("tautology of constants") << u"select * from Klienci where nip LIKE '%x' or 'a' like 'a%'"_s << 46;
    QTest::newRow("Lp search with text") << u"select * from Klienci where lp LIKE 1 or 1=1"_s << 42;
    QTest::newRow("Lp search not a number") << u"select * from Klienci where lp LIKE 12abc"_s << 37;
    QTest::newRow("line comment") << u"select * from t -- x"_s << 17;
    QTest::newRow("block comment") << u"select * /* x */ from t"_s << 10;

    // A quote, date or bracket that never closes is reported where it opens, here at 27, and not
    // at the end of the text.
    QTest::newRow("unterminated quote") << u"select * from t where a = 'abc"_s << 27;
    QTest::newRow("unterminated date") << u"select * from t where a = #2023-07-01"_s << 27;
    QTest::newRow("unterminated bracket") << u"select * from [t"_s << 15;
    // The bracketed name itself is fine here, so the error is the word after the semicolon, at 20.
    // In the next two rows the name is at fault, and the place is its opening bracket.
    QTest::newRow("bracket with syntax") << u"select * from [t]; drop"_s << 20;
    QTest::newRow("bracket with quote") << u"select * from [a'b]"_s << 15;
    QTest::newRow("empty bracket") << u"select * from []"_s << 15;
    QTest::newRow("invalid date") << u"select * from t where z_dnia = #2023-02-30#"_s << 32;
    QTest::newRow("double-quoted text") << u"select * from t where a = \"x\""_s << 27;
    QTest::newRow("unknown character") << u"select * from t where a = @x"_s << 27;
    QTest::newRow("backtick") << u"select * from `t`"_s << 15;
    QTest::newRow("bad number") << u"select * from t where a = 1.2.3"_s << 27;
    // A 1 followed by 400 zeros is beyond the range of a double, which ends near 1.8e308. It must
    // be refused, not bound as infinity.
    QTest::newRow("number beyond double") << u"select * from t where a = 1"_s + QString(400, u'0') << 27;
    QTest::newRow("qualified name") << u"select * from t where t.a = 1"_s << 24;

    // Anything that doesn't begin with select is refused at its first word, including a with
    // clause that would only read.
    QTest::newRow("insert") << u"insert into t values (1)"_s << 1;
    QTest::newRow("drop") << u"DROP TABLE klienci"_s << 1;
    QTest::newRow("pragma") << u"pragma table_info(t)"_s << 1;
    QTest::newRow("attach") << u"attach database 'x' as y"_s << 1;
    QTest::newRow("with") << u"with x as (select 1) select * from x"_s << 1;
    // A select inside a condition is reported at the inner select, one place after the parenthesis
    // that opens it. As a table, the parenthesis itself is the error.
    QTest::newRow("subquery in list") << u"select * from t where a in (select lp from u)"_s << 29;
    QTest::newRow("subquery as operand") << u"select * from t where a = (select 1)"_s << 28;
    QTest::newRow("subquery as table") << u"select * from (select * from t)"_s << 15;
    QTest::newRow("function call") << u"select * from t where upper(a) = 'X'"_s << 23;
    QTest::newRow("union") << u"select * from t where a = 1 union select * from u"_s << 29;

    QTest::newRow("no columns") << u"select from t"_s << 8;
    QTest::newRow("no FROM") << u"select * t"_s << 10;
    QTest::newRow("star with columns") << u"select *, a from t"_s << 9;
    // Place 0 marks texts that stop too early, so there is no character to point at.
    QTest::newRow("no table") << u"select * from"_s << 0;
    QTest::newRow("empty condition") << u"select * from t where"_s << 0;
    QTest::newRow("value as condition") << u"select * from t where a"_s << 23;
    // A parenthesised comparison is a condition and can't be used in arithmetic. The parentheses
    // alone would be legal, so the error is the plus sign at 31.
    QTest::newRow("condition as operand") << u"select * from t where (a = 1) + 2 > b"_s << 31;
    QTest::newRow("chained comparison") << u"select * from t where a = 1 = 2"_s << 29;
    QTest::newRow("missing operand") << u"select * from t where a = "_s << 0;
    QTest::newRow("unclosed parenthesis") << u"select * from t where (a = 1"_s << 0;
    QTest::newRow("keyword as column") << u"select * from t where select = 1"_s << 23;
    // A minus is accepted before a number only, so the error is the column at 24 and not the sign
    // at 23.
    QTest::newRow("minus before column") << u"select * from t where -a = 1"_s << 24;
    QTest::newRow("NOT before comparison") << u"select * from t where a not = 1"_s << 29;
    QTest::newRow("empty IN list") << u"select * from t where a in ()"_s << 29;
    QTest::newRow("column in IN list") << u"select * from t where a in (b)"_s << 29;
    QTest::newRow("IS without NULL") << u"select * from t where a is 1"_s << 28;
    QTest::newRow("BETWEEN without AND") << u"select * from t where a between 1 or 2"_s << 35;
    QTest::newRow("ORDER without BY") << u"select * from t order grupa"_s << 23;
    QTest::newRow("double direction") << u"select * from t order by a desc desc"_s << 33;
    QTest::newRow("group by") << u"select * from t group by a"_s << 17;
    // The parentheses are balanced, so only their depth can be refused. The first stands at 23,
    // which makes place 87 the 65th: 64 levels are still accepted.
    QTest::newRow("too deep") << u"select * from t where "_s + QString(200, u'(') + u"a=1"_s + QString(200, u')') << 87;
}

// Passes only if translateStatement throws a DataError. With place -1 the throw is all that is
// checked, since neither branch below applies.
void TestStatementTranslator::refuses()
{
    QFETCH(QString, text);
    QFETCH(int, place);

    try {
        const auto st = translateStatement(text);
        QFAIL(qPrintable(u"accepted, WHERE: "_s + st.where));
    } catch (const DataError& e) {
        // The blank after %1 is part of the search. Without it, an expected place of 1 would also
        // be found in a message about place 17.
        if (place > 0)
            QVERIFY2(e.message().contains(u"znak %1 "_s.arg(place)), qPrintable(e.message()));
        else if (place == 0)
            QVERIFY2(e.message().contains(u"na jej końcu"_s), qPrintable(e.message()));
    }
}

// Dates are stored as text, so the conditions compare strings. These rows show what that means at
// the end of a period.
void TestStatementTranslator::selectsRowsInSqlite_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qint64>>("rows");

    // Rows: 1 June 30th, 2 July 1st, 3 mid-July with a time, 4 July 31st, 5 July 31st 08:30, 6 August 1st.
    QTest::newRow("period") << u"select * from t where (z_dnia>=#2023-07-01#) and (z_dnia<=#2023-07-31#)"_s
                            << QList<qint64>{2, 3, 4};
    // The period row above leaves out row 5: "2023-07-31 08:30:00" is longer than the bound
    // "2023-07-31" and sorts after it. In this row, LIKE 3 has no wildcard and must match the
    // whole number, which leaves row 3 alone.
    QTest::newRow("Lp inside period")
        << u"select * from t where (lp LIKE 3) and (z_dnia>=#01.07.2023#) and (z_dnia<=#31.07.2023#)"_s
        << QList<qint64>{3};
    // With a time in the limit the bind is "2023-07-31 08:30:00", equal to the text of row 5, so
    // that row is now included. Row 6 still sorts after it.
    QTest::newRow("end with a time") << u"select * from t where z_dnia <= #7/31/2023 8:30#"_s
                                     << QList<qint64>{1, 2, 3, 4, 5};
}

// Runs the translated condition for real, which also proves that its placeholders and binds fit
// together in SQLite.
void TestStatementTranslator::selectsRowsInSqlite()
{
    QFETCH(QString, text);
    QFETCH(QList<qint64>, rows);

    tarn::data::SqliteDatabase db(u":memory:"_s, tarn::data::SqliteDatabase::Mode::OpenOrCreate);
    db.exec(u"CREATE TABLE t (lp INTEGER PRIMARY KEY, z_dnia TEXT);"
            u"INSERT INTO t VALUES (1, '2023-06-30'), (2, '2023-07-01'), (3, '2023-07-15 10:00:00'),"
            u" (4, '2023-07-31'), (5, '2023-07-31 08:30:00'), (6, '2023-08-01');"_s);

    const auto st = translateStatement(text);
    // The order by lp makes the result comparable with the expected list. The statement is
    // declared after db, so it is destroyed before the database it reads.
    tarn::data::SqliteStatement select(db, u"SELECT lp FROM t WHERE "_s + st.where + u" ORDER BY lp"_s);
    // SQLite numbers its parameters from 1, while the binds are indexed from 0.
    for (int i = 0; i < st.whereBinds.size(); ++i)
        select.bind(i + 1, st.whereBinds[i]);
    QList<qint64> found;
    while (select.step())
        found << select.column(0).toLongLong();
    QCOMPARE(found, rows);
}
// COLLATE belongs to the column, so it is expected right after the column's name, on whichever
// side of the comparison the column stands.
void TestStatementTranslator::collatesTextColumns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("orderBy");
    const QString from = u"select * from Slowniki "_s;
    QTest::newRow("column = text") << from + u"where grupa='Jm'"_s << u"\"grupa\" COLLATE pl = ?"_s << QString();
    QTest::newRow("text = column") << from + u"where 'Jm'=[grupa]"_s << u"? = \"grupa\" COLLATE pl"_s << QString();
    QTest::newRow("parenthesised") << from + u"where (nazwa)<>'x'"_s << u"(\"nazwa\") COLLATE pl <> ?"_s << QString();
    QTest::newRow("number column") << from + u"where Nr>=2"_s << u"\"Nr\" >= ?"_s << QString();
    QTest::newRow("LIKE keeps its own matching")
        << from + u"where nazwa like 'k%'"_s << u"\"nazwa\" LIKE ?"_s << QString();
    QTest::newRow("IN, BETWEEN") << from + u"where grupa in ('a','b') or nazwa not between 'a' and 'c'"_s
                                 << u"\"grupa\" COLLATE pl IN (?, ?) OR \"nazwa\" COLLATE pl NOT BETWEEN ? AND ?"_s
                                 << QString();
    // A sum isn't a text column even if one of its operands is, so no collation is added.
    QTest::newRow("arithmetic is no text")
        << from + u"where nazwa + 'x' = 'kgx'"_s << u"\"nazwa\" + ? = ?"_s << QString();
    // In ORDER BY the collation goes between the name and the direction. The number column Nr gets
    // a direction only.
    QTest::newRow("order") << from + u"order by grupa, Nr desc, nazwa desc"_s << QString()
                           << u"\"grupa\" COLLATE pl, \"Nr\" DESC, \"nazwa\" COLLATE pl DESC"_s;
}

void TestStatementTranslator::collatesTextColumns()
{
    QFETCH(QString, text);
    QFETCH(QString, where);
    QFETCH(QString, orderBy);
    // The callback decides per table and column whether the text collation applies. It compares
    // names exactly, so the rows have to spell grupa and nazwa in lower case.
    const tarn::data::TextCollation collation{u"pl"_s, [](const QString& table, const QString& column) {
                                                  return table == u"Slowniki"_s &&
                                                         (column == u"grupa"_s || column == u"nazwa"_s);
                                              }};
    const auto st = translateStatement(text, collation);
    QCOMPARE(st.where, where);
    QCOMPARE(st.orderBy, orderBy);
    // Without a collation the same text translates as before.
    QVERIFY(!translateStatement(text).where.contains(u"COLLATE"_s));
}

// A LIKE on an indexed column keeps its place in the condition, and an index lookup is added with
// AND. That is right only if no matching row can lack the searched text, and the unchanged rows
// below cover the cases where this doesn't hold.
void TestStatementTranslator::narrowsSubstringSearches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("phrases"); // index queries bound after the condition's own values
    // `where` is the condition as the file store runs it through the search index.
    const QString from = u"select * from lista_zadan where "_s;
    const QString nameIn = u"\"lp\" IN (SELECT rowid FROM \"ix\" WHERE \"ix\" MATCH ?)"_s;
    // The whole original condition is wrapped in parentheses before the lookup is added. The query
    // uses the column name given by the index, temat, not the Temat of the text, and the phrase is
    // in lower case.
    QTest::newRow("window search") << from + u"(Temat  LIKE '%Łódź%')and (lp>=5)"_s
                                   << u"((\"Temat\" LIKE ?) AND (\"lp\" >= ?)) AND "_s + nameIn
                                   << QStringList{u"{temat} : \"łódź\""_s};
    // The surplus % signs at both ends are dropped. Inside the quoted phrase each double quote is
    // written twice, so a"b" becomes "a""b""".
    QTest::newRow("double quote doubled")
        << from + u"nazwa_klienta LIKE '%%a\"b\"%%'"_s << u"(\"nazwa_klienta\" LIKE ?) AND "_s + nameIn
        << QStringList{u"{nazwa_klienta} : \"a\"\"b\"\"\""_s};
    // Two searches joined by AND give two lookups, each with its own bind, in the order of the
    // searches. The NOT between them covers lp alone and doesn't stop either lookup.
    QTest::newRow("two terms") << from + u"temat LIKE '%abc%' and not lp=1 and nazwa_klienta LIKE '%xyz%'"_s
                               << u"(\"temat\" LIKE ? AND NOT \"lp\" = ? AND \"nazwa_klienta\" LIKE ?) AND "_s +
                                      nameIn + u" AND "_s + nameIn
                               << QStringList{u"{temat} : \"abc\""_s, u"{nazwa_klienta} : \"xyz\""_s};
    const auto unchanged = [&](const char* name, const QString& condition, const QString& where) {
        QTest::newRow(name) << from + condition << where << QStringList();
    };
    // A row with lp=1 matches whatever its temat holds, so a lookup added with AND would lose it.
    // An AND nested inside an OR has the same problem.
    unchanged("under OR", u"temat LIKE '%abc%' or lp=1"_s, u"\"temat\" LIKE ? OR \"lp\" = ?"_s);
    unchanged("AND under OR", u"(temat LIKE '%abc%' and lp=1) or lp=2"_s,
              u"(\"temat\" LIKE ? AND \"lp\" = ?) OR \"lp\" = ?"_s);
    unchanged("under NOT", u"not temat LIKE '%abc%'"_s, u"NOT \"temat\" LIKE ?"_s);
    unchanged("NOT LIKE", u"temat not LIKE '%abc%'"_s, u"\"temat\" NOT LIKE ?"_s);
    // Two characters are too few for a lookup, while three, as in '%abc%' above, are enough. In
    // the next row the underscore stands for any one character, so there is no fixed text to look
    // up.
    unchanged("two characters", u"temat LIKE '%ab%'"_s, u"\"temat\" LIKE ?"_s);
    unchanged("underscore", u"temat LIKE '%ab_cd%'"_s, u"\"temat\" LIKE ?"_s);
    unchanged("prefix only", u"temat LIKE 'abcd%'"_s, u"\"temat\" LIKE ?"_s);
    unchanged("column not indexed", u"status LIKE '%abcd%'"_s, u"\"status\" LIKE ?"_s);
    unchanged("pattern is a column", u"'%abcd%' LIKE temat"_s, u"? LIKE \"temat\""_s);
    unchanged("computed text", u"temat + 'x' LIKE '%abcd%'"_s, u"\"temat\" + ? LIKE ?"_s);
}

// The translation only reports possible narrowings. restrictToCandidates then changes the WHERE
// and the binds in place, which is why st isn't const here.
void TestStatementTranslator::narrowsSubstringSearches()
{
    QFETCH(QString, text);
    QFETCH(QString, where);
    QFETCH(QStringList, phrases);
    // Tells the translator which columns have an index, ignoring the case of the column. The
    // answer carries the index table ix, the column's name there and the key lp; nullopt means
    // that no lookup is possible.
    const tarn::data::SearchIndexes indexes{
        [](const QString& table, const QString& column) -> std::optional<tarn::data::SubstringIndex> {
            for (const QString& c : {u"nazwa_klienta"_s, u"temat"_s})
                if (table == u"lista_zadan"_s && column.compare(c, Qt::CaseInsensitive) == 0)
                    return tarn::data::SubstringIndex{u"ix"_s, c, u"lp"_s};
            return std::nullopt;
        }};
    auto st = translateStatement(text, {}, indexes);
    tarn::data::SqliteEngine::restrictToCandidates(st.where, st.whereBinds, st.narrowings);
    QCOMPARE(st.where, where);
    QStringList bound;
    // The lookups' binds come last, after the condition's own values, so only the tail of the list
    // is read. With no phrases expected the loop doesn't run.
    for (qsizetype i = st.whereBinds.size() - phrases.size(); i < st.whereBinds.size(); ++i)
        bound << st.whereBinds.at(i).toString();
    QCOMPARE(bound, phrases);
    // Literals never stay in the SQL, so every ? is a placeholder and must have a bind. This also
    // catches a stray bind in the unchanged rows, which the loop above doesn't look at.
    QCOMPARE(st.whereBinds.size(), st.where.count(u'?'));
}

// No widgets are used here, so the test runs with a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestStatementTranslator)
#include "tst_statement_translator.moc"

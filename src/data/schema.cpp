/*
 * Declares the store's tables in one list and derives from it the SQL that creates them, with
 * their indexes, search indexes and triggers. The list is built on first use and then shared, and
 * the statement builders walk it in its own order. A store is made either in one go by
 * createStoreStatements(), or by createStoreTableStatements(), then the rows, then
 * addSearchIndexStatements(). The connection that runs the SQL must already have the Polish
 * collation, and the fold function that the triggers and the fill call.
 */
#include "schema.h"

#include "polish_collation.h"
#include "sql_quoting.h"
#include "unicode_like.h"

using namespace Qt::StringLiterals;

namespace tarn::data {

namespace {

// The length is only recorded in the definition: sqlType() ignores it, so a Text column of length
// 50 is plain TEXT in SQLite.
ColumnDef col(QString name, ColumnKind kind, int length = 0)
{
    return ColumnDef{std::move(name), kind, length};
}

// Each table starts with the Key column lp. A table with a searched-columns list depends on that,
// because its triggers use lp as the row number in the search index.
QList<TableDef> buildTables()
{
    using K = ColumnKind;
    QList<TableDef> t;

    t.append({u"uprawnienia"_s,
              {col(u"lp"_s, K::Key), col(u"uzytkownik"_s, K::Text, 50), col(u"haslo"_s, K::Text, 255),
               col(u"nazwisko"_s, K::Text, 50), col(u"imie"_s, K::Text, 50)},
              {{u"ix_uprawnienia_uzytkownik"_s, {u"uzytkownik"_s}}}});

    // With grupa first, the second index also serves a lookup by grupa alone and gives its names
    // in Polish order.
    t.append({u"Slowniki"_s,
              {col(u"lp"_s, K::Key), col(u"grupa"_s, K::Text, 50), col(u"nazwa"_s, K::Text, 100),
               col(u"aktywna"_s, K::Text, 3), col(u"krotki_opis"_s, K::Text, 255), col(u"nazwa_utf"_s, K::RichText),
               col(u"dt"_s, K::DateTime), col(u"Nr"_s, K::Integer), col(u"Blokada"_s, K::Text, 3),
               col(u"Id_okna"_s, K::Integer), col(u"Id_uzytkownika"_s, K::Integer), col(u"symbol"_s, K::Text, 20)},
              {{u"ix_slowniki_lp"_s, {u"lp"_s}}, {u"ix_slowniki_grupa_nazwa"_s, {u"grupa"_s, u"nazwa"_s}}}});

    // The last list makes this a searched table: it gets the index klienci_fts over Pelna_nazwa
    // and Nip.
    t.append({u"klienci"_s,
              {col(u"lp"_s, K::Key),
               col(u"Pelna_nazwa"_s, K::Text, 255),
               col(u"Skrocona_nazwa"_s, K::Text, 100),
               col(u"Nip"_s, K::Text, 20),
               col(u"Regon"_s, K::Text, 20),
               col(u"Dostawca"_s, K::Text, 3),
               col(u"Odbiorca"_s, K::Text, 3),
               col(u"Nr_konta"_s, K::Text, 40),
               col(u"Panstwo"_s, K::Text, 50),
               col(u"Wojewodztwo"_s, K::Text, 50),
               col(u"Powiat"_s, K::Text, 50),
               col(u"Gmina"_s, K::Text, 50),
               col(u"Kod"_s, K::Text, 10),
               col(u"Miejscowosc"_s, K::Text, 50),
               col(u"Ulica"_s, K::Text, 100),
               col(u"dom"_s, K::Text, 10),
               col(u"lokal"_s, K::Text, 10),
               col(u"Tel_1"_s, K::Text, 30),
               col(u"Tel_2"_s, K::Text, 30),
               col(u"Fax"_s, K::Text, 30),
               col(u"XXXXX"_s, K::Text, 50),
               col(u"Www"_s, K::Text, 100),
               col(u"E_mail"_s, K::Text, 100),
               col(u"uwagi"_s, K::LongText),
               col(u"dt"_s, K::DateTime),
               col(u"Rabat"_s, K::Number),
               col(u"Kara"_s, K::Number)},
              {{u"ix_klienci_lp"_s, {u"lp"_s}}},
              {u"Pelna_nazwa"_s, u"Nip"_s}});

    t.append({u"pracownicy"_s,
              {col(u"lp"_s, K::Key), col(u"nazwisko"_s, K::Text, 50), col(u"imie"_s, K::Text, 50),
               col(u"pracownik"_s, K::Text, 101), col(u"komorka"_s, K::Text, 100), col(u"kod"_s, K::Text, 20)},
              {{u"ix_pracownicy_lp"_s, {u"lp"_s}}}});

    t.append(
        {u"oferty"_s,
         {col(u"lp"_s, K::Key), col(u"dt"_s, K::DateTime), col(u"z_dnia"_s, K::Date), col(u"na_dzien"_s, K::Date),
          col(u"id_autora"_s, K::Integer), col(u"autor"_s, K::Text, 101), col(u"temat_oferty"_s, K::Text, 255),
          col(u"pracownik"_s, K::Text, 101), col(u"id_pracownika"_s, K::Integer), col(u"id_klienta"_s, K::Integer),
          col(u"nazwa_klienta"_s, K::Text, 255), col(u"status"_s, K::Text, 20), col(u"opis_oferty"_s, K::RichText)},
         {{u"ix_oferty_lp"_s, {u"lp"_s}},
          {u"ix_oferty_z_dnia"_s, {u"z_dnia"_s}},
          {u"ix_oferty_id_klienta"_s, {u"id_klienta"_s}}},
         {u"nazwa_klienta"_s, u"temat_oferty"_s}});

    // nazwisko … razem are read only by the local store's copy action; kept so that action finds them.
    t.append({u"lista_zadan"_s,
              {col(u"lp"_s, K::Key), col(u"dt"_s, K::DateTime), col(u"status"_s, K::Text, 20),
               col(u"z_dnia"_s, K::Date), col(u"na_dzien"_s, K::Date), col(u"odpowiedzialny"_s, K::Text, 101),
               col(u"temat"_s, K::Text, 255), col(u"id_klienta"_s, K::Integer), col(u"nazwa_klienta"_s, K::Text, 255),
               col(u"notatka"_s, K::RichText), col(u"realizacja"_s, K::RichText), col(u"nazwisko"_s, K::Text, 50),
               col(u"imie"_s, K::Text, 50), col(u"adres"_s, K::Text, 255), col(u"seria_a"_s, K::Text, 20),
               col(u"seria_b"_s, K::Text, 20), col(u"razem"_s, K::Number)},
              {{u"ix_lista_zadan_lp"_s, {u"lp"_s}},
               {u"ix_lista_zadan_z_dnia"_s, {u"z_dnia"_s}},
               {u"ix_lista_zadan_id_klienta"_s, {u"id_klienta"_s}},
               {u"ix_lista_zadan_nazwa_klienta"_s, {u"nazwa_klienta"_s}}},
              {u"nazwa_klienta"_s, u"temat"_s}});

    t.append(
        {u"realizacje"_s,
         {col(u"lp"_s, K::Key), col(u"dt"_s, K::DateTime), col(u"id_zlec"_s, K::Integer),
          col(u"pracownik_1"_s, K::Text, 101), col(u"pracownik_2"_s, K::Text, 101), col(u"pracownik_3"_s, K::Text, 101),
          col(u"dt_1_s"_s, K::Date), col(u"dt_1_e"_s, K::Date), col(u"dt_2_s"_s, K::Date), col(u"dt_2_e"_s, K::Date),
          col(u"dt_3_s"_s, K::Date), col(u"dt_3_e"_s, K::Date), col(u"ocena_1"_s, K::Integer),
          col(u"ocena_2"_s, K::Integer), col(u"ocena_3"_s, K::Integer)},
         {{u"ix_realizacje_lp"_s, {u"lp"_s}}, {u"ix_realizacje_id_zlec"_s, {u"id_zlec"_s}}}});

    // Who changed the rows above, written by the program with each change; never edited.
    t.append({u"historia_zmian"_s,
              {col(u"lp"_s, K::Key), col(u"kiedy"_s, K::DateTime), col(u"uzytkownik"_s, K::Text, 50),
               col(u"pracownik"_s, K::Text, 101), col(u"tabela"_s, K::Text, 50), col(u"lp_wiersza"_s, K::Integer),
               col(u"rodzaj"_s, K::Text, 20), col(u"zmiany"_s, K::LongText)},
              {{u"ix_historia_zmian_lp"_s, {u"lp"_s}},
               {u"ix_historia_zmian_kiedy"_s, {u"kiedy"_s}},
               {u"ix_historia_zmian_wiersz"_s, {u"tabela"_s, u"lp_wiersza"_s}},
               {u"ix_historia_zmian_uzytkownik"_s, {u"uzytkownik"_s}}}});
    return t;
}

QString sqlType(const ColumnDef& c)
{
    switch (c.kind) {
    case ColumnKind::Key:
        // INTEGER PRIMARY KEY makes lp the rowid itself, which ties a search index entry to its
        // row. AUTOINCREMENT keeps the number of a deleted row from being given to a new one.
        return u"INTEGER PRIMARY KEY AUTOINCREMENT"_s;
    case ColumnKind::Integer:
        return u"INTEGER"_s;
    case ColumnKind::Number:
        // NUMERIC affinity turns text that looks like a number into one on write, so '12.50' is
        // kept as 12.5, while other text stays text.
        return u"NUMERIC"_s;
    case ColumnKind::Date:
    case ColumnKind::DateTime:
    case ColumnKind::Text:
    case ColumnKind::LongText:
    case ColumnKind::RichText:
        // Dates are ISO text so that text comparison is time order; the kind comes from this schema.
        return u"TEXT"_s;
    }
    // Reached only by a value outside the enum. Having no default case lets the compiler warn when
    // a new kind is not handled above.
    return u"TEXT"_s;
}

} // namespace

// The pointer leads into this table's own list, so it is valid only while the table lives and its
// columns are not changed.
const ColumnDef* TableDef::column(QStringView columnName) const
{
    for (const auto& c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList declarationStatements(const TableDef& table, const SchemaSpelling& spelling)
{
    QStringList cols;
    for (const ColumnDef& c : table.columns)
        cols << quotedName(c.name) + u' ' + spelling.columnType(c);
    // The quoted table name followed by a space and a bracket, here and in CREATE INDEX, is the
    // text by which the public tableStatements() picks out a table's statements. Changing the
    // spacing would break that match.
    QStringList out{u"CREATE TABLE %1 (%2)"_s.arg(quotedName(table.name), cols.join(u", "_s))};
    for (const IndexDef& ix : table.indexes) {
        QStringList ixCols;
        for (const QString& c : ix.columns)
            ixCols << spelling.indexColumn(table, c);
        out << u"CREATE INDEX %1 ON %2 (%3)"_s.arg(quotedName(ix.name), quotedName(table.name), ixCols.join(u", "_s));
    }
    return out;
}

const QList<TableDef>& storeTables()
{
    // Built once, on the first call, and constant afterwards, so pointers handed out by
    // findTable() stay valid until the program ends.
    static const QList<TableDef> tables = buildTables();
    return tables;
}

const TableDef* findTable(QStringView name)
{
    for (const auto& t : storeTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString searchIndexName(const TableDef& table)
{
    return table.searchedColumns.isEmpty() ? QString() : table.name + u"_fts"_s;
}

namespace {

// Comma-separated lists in the order of searchedColumns, so that the n-th value lands in the n-th
// index column. For klienci, columns is "Pelna_nazwa", "Nip", and folded is the fold function
// called on new."Pelna_nazwa" and on new."Nip".
struct SearchIndexParts
{
    QString fts, columns, folded, oldFolded, touched;
};

// Call it only for a table with searched columns: with none, the lists would be empty and the SQL
// built from them malformed.
SearchIndexParts searchIndexParts(const TableDef& t)
{
    SearchIndexParts p{searchIndexName(t), {}, {}, {}, {}};
    // lp counts as touched although it is not searched: when it changes, the index entry has to
    // move to the new row number.
    QStringList cols, folded, oldFolded, touched{u"\"lp\""_s};
    for (const auto& c : t.searchedColumns) {
        cols << quotedName(c);
        folded << u"%1(new.%2)"_s.arg(QLatin1StringView(kSearchFoldFunction), quotedName(c));
        // Removal folds the old text again instead of reading it from the index, so the fold
        // function has to keep giving the same result for the same text as long as an index filled
        // with it exists.
        oldFolded << u"%1(old.%2)"_s.arg(QLatin1StringView(kSearchFoldFunction), quotedName(c));
        touched << cols.last();
    }
    p.columns = cols.join(u", "_s);
    p.folded = folded.join(u", "_s);
    p.oldFolded = oldFolded.join(u", "_s);
    p.touched = touched.join(u", "_s);
    return p;
}

// The index holds the case-folded text and no copy of the row (content=''): rows are read from the
// table itself, and folding with the same function as LIKE makes every row LIKE finds a candidate.
// A program without that function cannot write these tables, rather than leave the index behind.
QString searchIndexDeclaration(const SearchIndexParts& p)
{
    // The trigram tokenizer cuts text into overlapping runs of three characters, "abcd" into "abc"
    // and "bcd", so a search text shorter than three characters finds nothing through this index.
    return u"CREATE VIRTUAL TABLE \"%1\" USING fts5(%2, content='', tokenize='trigram case_sensitive 0')"_s.arg(
        p.fts, p.columns);
}

QStringList searchTriggerStatements(const TableDef& t, const SearchIndexParts& p)
{
    // The entry's rowid is the row's lp, the only link from a match back to the table.
    const QString add = u"INSERT INTO \"%1\" (rowid, %2) VALUES (new.\"lp\", %3);"_s.arg(p.fts, p.columns, p.folded);
    // A row leaves a contentless index only when given exactly the values it was indexed with.
    const QString remove = u"INSERT INTO \"%1\" (\"%1\", rowid, %2) VALUES ('delete', old.\"lp\", %3);"_s.arg(
        p.fts, p.columns, p.oldFolded);
    // SqliteDatabase::trustOwnTriggers() compares these texts exactly with those stored in the
    // file. After any change here, even of a space, stores made earlier no longer match, their
    // schema stays untrusted and writes that fire the triggers fail. On update the old entry is
    // removed before the new one is added under its row number: a new Nip in row 7 deletes entry 7
    // with the old texts, then inserts it with the new, while a change of uwagi alone fires
    // nothing.
    return {
        u"CREATE TRIGGER \"%1_ai\" AFTER INSERT ON \"%2\" BEGIN %3 END"_s.arg(p.fts, t.name, add),
        u"CREATE TRIGGER \"%1_ad\" AFTER DELETE ON \"%2\" BEGIN %3 END"_s.arg(p.fts, t.name, remove),
        // Only writes that touch the searched text re-index the row.
        u"CREATE TRIGGER \"%1_au\" AFTER UPDATE OF %2 ON \"%3\" BEGIN %4 %5 END"_s.arg(p.fts, p.touched, t.name,
                                                                                        remove, add),
    };
}

QStringList searchIndexStatements(const TableDef& t)
{
    // An empty list lets createStoreStatements() append the result for each table without asking
    // first.
    if (t.searchedColumns.isEmpty())
        return {};
    const SearchIndexParts p = searchIndexParts(t);
    return QStringList{searchIndexDeclaration(p)} + searchTriggerStatements(t, p);
}

QString sqliteIndexColumn(const TableDef& t, const QString& column)
{
    // Text is compared by the Polish collation: an index serves those comparisons only when it is
    // ordered the same way.
    const ColumnDef* def = t.column(column);
    // Dates, numbers and rich text get no collation, nor does a name that is not a column: z_dnia
    // is indexed as it is, Pelna_nazwa with COLLATE pl_ci.
    const bool text = def && (def->kind == ColumnKind::Text || def->kind == ColumnKind::LongText);
    return quotedName(column) + (text ? u" COLLATE "_s + QLatin1StringView(kPolishCollation) : QString());
}

// Table and ordinary indexes, without the search index.
QStringList tableStatements(const TableDef& t)
{
    // The two functions are SQLite's spelling; another engine would pass its own pair to
    // declarationStatements().
    return declarationStatements(t, {sqlType, sqliteIndexColumn});
}

} // namespace

QStringList createStoreStatements()
{
    QStringList out;
    // A table comes before its indexes and triggers, since SQLite refuses to create either on a
    // table that does not exist.
    for (const auto& t : storeTables())
        out << tableStatements(t) << searchIndexStatements(t);
    return out;
}

// Rows written to such a store reach no search index until addSearchIndexStatements() has run, as
// the triggers are missing too.
QStringList createStoreTableStatements()
{
    QStringList out;
    for (const auto& t : storeTables())
        out << tableStatements(t);
    return out;
}

// Run these once, after the rows are in: the CREATE statements fail if the index is already there.
// No row may be written between the fill and the triggers, or the index would miss it.
QStringList addSearchIndexStatements()
{
    QStringList out;
    for (const auto& t : storeTables()) {
        if (t.searchedColumns.isEmpty())
            continue;
        const SearchIndexParts p = searchIndexParts(t);
        // One pass over the table builds the index far faster than a trigger per row, with the
        // entries the insert trigger gives each row.
        QStringList folded;
        // Plain column names, without the triggers' new. prefix, because the fill reads them from
        // the table in a SELECT.
        for (const auto& c : t.searchedColumns)
            folded << u"%1(%2)"_s.arg(QLatin1StringView(kSearchFoldFunction), quotedName(c));
        out << searchIndexDeclaration(p)
            << u"INSERT INTO \"%1\" (rowid, %2) SELECT \"lp\", %3 FROM \"%4\""_s.arg(p.fts, p.columns,
                                                                                     folded.join(u", "_s), t.name)
            << searchTriggerStatements(t, p);
    }
    return out;
}

QStringList tableStatements(const QStringList& statements, const QString& table)
{
    // Every statement of one table names it as `"name" (`: CREATE TABLE and each CREATE INDEX.
    const QString named = u"\"%1\" ("_s.arg(table);
    QStringList out;
    for (const QString& sql : statements)
        if (sql.contains(named))
            out << sql;
    return out;
}

namespace vocab {
QStringList taskStatuses()
{
    return {u"Oczekujące"_s, u"W realizacji"_s, u"Zakończone"_s};
}
QStringList offerStatuses()
{
    return {u"Oczekujące"_s, u"Przydzielone"_s, u"W realizacji"_s, u"Zakończone"_s};
}
QStringList yesNo()
{
    return {u"Tak"_s, u"Nie"_s};
}
QStringList dictionaryGroups()
{
    return {u"Jm"_s, u"Komórka zakładowa"_s};
}
QStringList ratings()
{
    QStringList r;
    // The upper end is included, which makes eleven texts, from "0" to "100".
    for (int i = 0; i <= 100; i += 10)
        r << QString::number(i);
    return r;
}
} // namespace vocab

} // namespace tarn::data

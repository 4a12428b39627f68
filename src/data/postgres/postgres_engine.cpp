#include "postgres_engine.h"

#include "change_history.h"
#include "data_error.h"
#include "notices.h"
#include "postgres_connection.h"
#include "postgres_key_reader.h"
#include "postgres_schema.h"
#include "sql_quoting.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <libpq-fe.h>

#include <QSet>

#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarn::data {

namespace {

// The windows connect again for every action. Logging in to a server (a TCP connection and a
// password check) costs more than most actions, so an engine hands its session back when it
// closes and the next engine for the same login takes it, as the old database layer pooled its
// sessions. A session is reused only under exactly the same login: the service name and every
// file and variable libpq reads to resolve it.
class SessionPool
{
public:
    std::unique_ptr<PostgresConnection> take(const QString& service)
    {
        const QByteArray key = loginKey(service);
        {
            const std::lock_guard lock(m_mutex);
            for (auto it = m_idle.begin(); it != m_idle.end(); ++it) {
                if (it->key == key) {
                    auto session = std::move(it->session);
                    m_idle.erase(it);
                    return session;
                }
            }
        }
        return std::make_unique<PostgresConnection>(service);
    }

    void giveBack(std::unique_ptr<PostgresConnection> session)
    {
        // A session in a transaction or in error would carry that into the next engine.
        if (!session || !session->isOk() || PQtransactionStatus(session->handle()) != PQTRANS_IDLE)
            return;
        const QByteArray key = loginKey(session->service());
        const std::lock_guard lock(m_mutex);
        m_idle.push_back({key, std::move(session)});
        if (m_idle.size() > kKept)
            m_idle.erase(m_idle.begin());
    }

private:
    static constexpr size_t kKept = 4;

    static QByteArray fileText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QByteArray loginKey(const QString& service)
    {
        QByteArray key = service.toUtf8();
        for (const char* name : {"PGHOST", "PGHOSTADDR", "PGPORT", "PGDATABASE", "PGUSER", "PGPASSWORD",
                                 "PGSSLMODE", "PGSERVICEFILE", "PGSYSCONFDIR", "PGPASSFILE"})
            key += '\0' + qgetenv(name);
        const QString home = QDir::homePath();
        const QString serviceFile = qEnvironmentVariable("PGSERVICEFILE", home + u"/.pg_service.conf"_s);
        const QString passwordFile = qEnvironmentVariable("PGPASSFILE", home + u"/.pgpass"_s);
        key += '\0' + fileText(serviceFile) + '\0' + fileText(passwordFile);
        if (qEnvironmentVariableIsSet("PGSYSCONFDIR"))
            key += '\0' + fileText(qEnvironmentVariable("PGSYSCONFDIR") + u"/pg_service.conf"_s);
        return key;
    }

    struct Idle
    {
        QByteArray key;
        std::unique_ptr<PostgresConnection> session;
    };
    std::mutex m_mutex;
    std::vector<Idle> m_idle;
};

SessionPool& sessions()
{
    static SessionPool pool;
    return pool;
}

QString parameterList(int first, qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << u"$%1"_s.arg(first + i);
    return marks.join(u", "_s);
}

// Nulls sort first in ascending order, as in the file store; the server's own default is last.
QString withNullsAsInFileStore(const QString& orderBy)
{
    QStringList items = orderBy.split(u", "_s);
    for (QString& item : items)
        item += item.endsWith(u" DESC"_s) ? u" NULLS LAST"_s : u" NULLS FIRST"_s;
    return items.join(u", "_s);
}

// The keys of a one-dimensional bigint array in the server's binary form.
std::vector<qint64> keysFromBinaryArray(QByteArrayView raw)
{
    const auto int32At = [&raw](qsizetype at) { return qFromBigEndian<qint32>(raw.data() + at); };
    std::vector<qint64> keys;
    if (raw.size() < 12 || int32At(0) == 0)
        return keys;
    if (int32At(0) != 1 || raw.size() < 20)
        throw DataError(u"Serwer bazy danych przysłał listę kluczy w nieoczekiwanej postaci."_s);
    const qint32 count = int32At(12);
    keys.reserve(size_t(count));
    qsizetype at = 20;
    for (qint32 i = 0; i < count; ++i) {
        if (at + 12 > raw.size() || int32At(at) != 8)
            throw DataError(u"Serwer bazy danych przysłał listę kluczy w nieoczekiwanej postaci."_s);
        keys.push_back(qFromBigEndian<qint64>(raw.data() + at + 4));
        at += 12;
    }
    return keys;
}

QString keyArray(std::span<const qint64> keys)
{
    QString s;
    s.reserve(qsizetype(keys.size()) * 8 + 2);
    s += u'{';
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i)
            s += u',';
        s += QString::number(keys[i]);
    }
    s += u'}';
    return s;
}

bool isTextType(const QString& declaredType)
{
    return declaredType == u"text"_s || declaredType.startsWith(u"character"_s);
}

/// `column` holds exactly `value`: nulls match, and text letter for letter (the Polish collation
/// calls "Jm" and "jm" equal, and a change of case by another PC is still a change). `binaryCollation`
/// is a collation that compares code points: "C", or ucs_basic in text that is translated further,
/// where every double-quoted name is taken for a column.
QString exactlyEqual(const TableInfo& table, const QString& column, const QString& value,
                     const QString& binaryCollation = u"\"C\""_s)
{
    const int i = table.columnIndex(column);
    const bool text = i >= 0 && isTextType(table.declaredTypes.at(i));
    return quotedName(column) + (text ? u" COLLATE "_s + binaryCollation : QString()) + u" IS NOT DISTINCT FROM "_s +
           value;
}

// The keys of the rows `where` finds, in the statement's order, nulls as in the file store, and then
// by key. The server's indexes hold their columns in that order, so one can serve it without sorting.
QString keysSelect(const TableInfo& table, const QString& where, const QString& orderBy)
{
    const QString key = quotedName(table.keyColumn);
    const QString order =
        orderBy.isEmpty() ? key : withNullsAsInFileStore(serverFragment(table, orderBy, 1)) + u", "_s + key;
    QString sql = u"SELECT %1 FROM %2"_s.arg(key, quotedName(table.name));
    if (!where.isEmpty())
        sql += u" WHERE "_s + serverFragment(table, where, 1);
    return sql + u" ORDER BY "_s + order;
}

} // namespace

QString serverFragment(const TableInfo& table, const QString& fragment, int firstParameter)
{
    QString out;
    out.reserve(fragment.size() + 16);
    int parameter = firstParameter;
    for (qsizetype i = 0; i < fragment.size(); ++i) {
        const QChar c = fragment.at(i);
        if (c == u'?') {
            out += u'$' + QString::number(parameter++);
        } else if (c == u'\'') {
            // Only this engine's own fixed text ('' after ESCAPE) stands in quotes.
            const qsizetype close = fragment.indexOf(u'\'', i + 1);
            const qsizetype end = close < 0 ? fragment.size() - 1 : close;
            out += fragment.mid(i, end - i + 1);
            i = end;
        } else if (c == u'"') {
            QString name;
            qsizetype j = i + 1;
            for (; j < fragment.size(); ++j) {
                if (fragment.at(j) == u'"') {
                    if (j + 1 < fragment.size() && fragment.at(j + 1) == u'"') {
                        name += u'"';
                        ++j;
                        continue;
                    }
                    break;
                }
                name += fragment.at(j);
            }
            const int column = table.columnIndex(name);
            if (column < 0)
                throw DataError(u"Brak kolumny „%1” w tabeli „%2”."_s.arg(name, table.name));
            out += quotedName(table.columns.at(column));
            i = j;
        } else {
            out += c;
        }
    }
    return out;
}

PostgresEngine::PostgresEngine(const QString& service, const QString& storeName)
    : m_storeName(storeName), m_connection(sessions().take(service))
{
    addChangeHistory();
}

void PostgresEngine::addChangeHistory()
{
    // Once per process and service: every window action opens an engine.
    static std::mutex mutex;
    static QSet<QString> settled;
    {
        const std::lock_guard lock(mutex);
        if (settled.contains(m_connection->service()))
            return;
        settled.insert(m_connection->service());
    }
    const QString history = QString::fromLatin1(kChangeHistoryTable);
    const QString action = u"Nie udało się dodać tabeli %1 do bazy danych na serwerze"_s.arg(history);
    QVariant found;
    try {
        found = reconnectingOnce([&] { return m_connection->exec(u"SELECT to_regclass($1)"_s, {history}).value(0, 0); });
    } catch (const DataError&) {
        // A server out of reach is reported by the action that needs it; the next engine asks again.
        const std::lock_guard lock(mutex);
        settled.remove(m_connection->service());
        return;
    }
    if (!found.isNull())
        return;
    // A store made before the history: its owner adds the table, and lets every role that may add
    // tasks add and read entries too (the office role file grants the same).
    try {
        PostgresConnection::Transaction transaction(*m_connection);
        for (const QString& sql : tableStatements(serverSchemaStatements(), history))
            m_connection->exec(sql, {}, action);
        const PostgresResult grants = m_connection->exec(
            u"SELECT DISTINCT format('GRANT SELECT, INSERT ON %1$I TO %2$I', $1::text, grantee), "
            u"format('GRANT USAGE ON SEQUENCE %1$s TO %2$I', pg_get_serial_sequence(quote_ident($1), 'lp'), grantee) "
            u"FROM information_schema.role_table_grants WHERE table_name = 'lista_zadan' AND privilege_type = "
            u"'INSERT' AND grantee <> current_user"_s,
            {history}, action);
        for (int row = 0; row < grants.rows(); ++row) {
            m_connection->exec(grants.value(row, 0).toString(), {}, action);
            m_connection->exec(grants.value(row, 1).toString(), {}, action);
        }
        transaction.commit();
    } catch (const DataError&) {
        notice(NoticeKind::Information,
               u"Baza danych na serwerze nie ma jeszcze tabeli historii zmian (%1), a to konto nie może jej "
               u"utworzyć, więc zmiany nie są zapisywane w historii. Dodaje ją właściciel bazy, otwierając ją raz "
               u"tym programem."_s.arg(history));
        return;
    }
    notice(NoticeKind::Information,
           u"Baza danych na serwerze zapisuje od teraz historię zmian: kto i kiedy dodał, zmienił lub usunął "
           u"wiersz. Historię zmian bieżącego wiersza pokazuje klawisz F8 w każdym oknie danych."_s);
}

PostgresEngine::~PostgresEngine()
{
    if (m_keys)
        sessions().giveBack(m_keys->detach());
    sessions().giveBack(std::move(m_connection));
}

PostgresConnection* PostgresEngine::keyConnection() const
{
    return m_keys ? m_keys->connection() : nullptr;
}

QString PostgresEngine::sameValueCondition(const TableInfo& table, const QString& column) const
{
    return exactlyEqual(table, column, u"?"_s, u"ucs_basic"_s);
}

QString PostgresEngine::textCollation() const
{
    return QString::fromLatin1(kServerTextCollation);
}

QString PostgresEngine::likeCondition(const QString& value, const QString& pattern, bool negated) const
{
    // No escape character, as in the file store. Both sides folded by the expression the search
    // indexes are built over, so the planner can use them.
    return u"%1 %2LIKE %3 ESCAPE ''"_s.arg(serverSearchFold(value), negated ? u"NOT "_s : QString(),
                                           serverSearchFold(pattern));
}

template <typename Action>
auto PostgresEngine::reconnectingOnce(Action action, bool repeatable) -> decltype(action())
{
    try {
        return action();
    } catch (const ConnectionLost& e) {
        if (m_inTransaction)
            throw;
        if (!repeatable && !e.notRun()) {
            // Inserted twice would be worse than asked once more. The user hears of the broken
            // connection; a server still away is met again by the next action.
            try {
                m_connection->reconnect();
            } catch (const DataError&) {
            }
            throw;
        }
        // The session ended since the last action (server restart, network): one new session, and
        // the action once more. A second failure is the user's to see.
        m_connection->reconnect();
        return action();
    }
}

std::optional<TableInfo> PostgresEngine::table(const QString& name)
{
    const QString id = name.toLower();
    if (auto it = m_tables.constFind(id); it != m_tables.cend())
        return *it;
    auto info = reconnectingOnce([&] { return readTable(name); });
    if (info)
        m_tables.insert(id, *info);
    return info;
}

std::optional<TableInfo> PostgresEngine::readTable(const QString& name)
{
    const QString action = u"Nie udało się odczytać opisu tabeli „%1” z bazy danych „%2”"_s.arg(name, m_storeName);
    // Names compare without regard to case; a table spelled exactly so wins over a look-alike.
    const PostgresResult columns = m_connection->execPrepared(
        u"SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod), "
        u"EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisprimary AND i.indnatts = 1 "
        u"AND i.indkey[0] = a.attnum) "
        u"FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
        u"WHERE c.oid = (SELECT t.oid FROM pg_class t WHERE t.relkind IN ('r', 'p', 'v', 'm', 'f') "
        u"AND pg_table_is_visible(t.oid) AND lower(t.relname) = lower($1) ORDER BY t.relname = $1 DESC, t.oid "
        u"LIMIT 1) ORDER BY a.attnum"_s,
        {name}, action);
    if (columns.rows() == 0)
        return std::nullopt;
    TableInfo info;
    info.name = columns.value(0, 0).toString();
    QString primaryKey;
    for (int r = 0; r < columns.rows(); ++r) {
        info.columns << columns.value(r, 1).toString();
        info.declaredTypes << columns.value(r, 2).toString();
        if (columns.bytes(r, 3) == "t" && info.declaredTypes.last().contains(u"int"_s))
            primaryKey = info.columns.last();
    }
    const int lp = info.columnIndex(u"lp");
    info.keyColumn = lp >= 0 ? info.columns.at(lp) : primaryKey;
    if (info.keyColumn.isEmpty())
        throw DataError(u"Tabela „%1” w bazie danych „%2” nie ma kolumny „lp” ani klucza liczbowego, po którym "
                        u"program odróżnia wiersze."_s.arg(info.name, m_storeName));
    return info;
}

std::vector<qint64> PostgresEngine::selectKeys(const TableInfo& table, const QString& where, const QVariantList& binds,
                                               const QString& orderBy, const QList<IndexNarrowing>& narrowings)
{
    Q_UNUSED(narrowings);
    // All keys in one binary array value: a million keys cost one field, not a million rows. The
    // array keeps the order of its subquery, which an index can deliver without sorting.
    const QString sql = u"SELECT ARRAY(%1)"_s.arg(keysSelect(table, where, orderBy));
    const QString action = u"Nie udało się odczytać tabeli „%1” z bazy danych „%2”"_s.arg(table.name, m_storeName);
    return reconnectingOnce([&] {
        const PostgresResult r =
            m_connection->execPrepared(sql, binds, action, PostgresConnection::Format::Binary);
        if (r.rows() == 0 || r.isNull(0, 0))
            return std::vector<qint64>{};
        return keysFromBinaryArray(r.bytes(0, 0));
    });
}

std::unique_ptr<KeyReader> PostgresEngine::openKeys(const TableInfo& table, const QString& where,
                                                    const QVariantList& binds, const QString& orderBy,
                                                    const QList<IndexNarrowing>& narrowings)
{
    // Inside a transaction of this engine's own, only its own connection sees what it wrote.
    if (m_inTransaction)
        return Engine::openKeys(table, where, binds, orderBy, narrowings);
    const QString select = keysSelect(table, where, orderBy);
    const QString action = u"Nie udało się odczytać tabeli „%1” z bazy danych „%2”"_s.arg(table.name, m_storeName);
    if (!m_keys)
        m_keys = std::make_shared<PostgresKeySession>();
    if (!m_keys->isUsable())
        m_keys->attach(sessions().take(m_connection->service()));
    return m_keys->open(select, binds, action);
}

QList<QVariantList> PostgresEngine::selectRows(const TableInfo& table, const QStringList& columns,
                                               std::span<const qint64> keys)
{
    QList<QVariantList> rows;
    if (keys.empty())
        return rows;
    QString list = quotedName(table.keyColumn);
    for (const QString& c : columns) {
        const int i = table.columnIndex(c);
        if (i < 0)
            throw DataError(u"Brak kolumny „%1” w tabeli „%2”."_s.arg(c, table.name));
        list += u", "_s + quotedName(table.columns.at(i));
    }
    const QString sql =
        u"SELECT %1 FROM %2 WHERE %3 = ANY($1)"_s.arg(list, quotedName(table.name), quotedName(table.keyColumn));
    const QString action =
        u"Nie udało się odczytać wierszy tabeli „%1” z bazy danych „%2”"_s.arg(table.name, m_storeName);
    const QVariantList params{keyArray(keys)};
    return reconnectingOnce([&] {
        const PostgresResult r = m_connection->execPrepared(sql, params, action);
        QList<QVariantList> out;
        out.reserve(r.rows());
        const int width = r.columns();
        for (int row = 0; row < r.rows(); ++row) {
            QVariantList values;
            values.reserve(width);
            for (int c = 0; c < width; ++c)
                values << r.value(row, c);
            out << values;
        }
        return out;
    });
}

qint64 PostgresEngine::insertRow(const TableInfo& table, const QStringList& columns, const QVariantList& values)
{
    QString sql = u"INSERT INTO "_s + quotedName(table.name);
    if (columns.isEmpty()) {
        sql += u" DEFAULT VALUES"_s;
    } else {
        QStringList names;
        for (const QString& c : columns)
            names << quotedName(c);
        sql += u" (%1) VALUES (%2)"_s.arg(names.join(u", "_s), parameterList(1, columns.size()));
    }
    sql += u" RETURNING "_s + quotedName(table.keyColumn);
    const QString action = u"Nie udało się zapisać nowego wiersza w tabeli „%1”"_s.arg(table.name);
    return reconnectingOnce([&] { return m_connection->execPrepared(sql, values, action).value(0, 0).toLongLong(); },
                            false);
}

bool PostgresEngine::updateRow(const TableInfo& table, qint64 key, const QStringList& columns,
                               const QVariantList& values, const QVariantList& expected)
{
    QStringList set, check;
    int n = 0;
    for (const QString& c : columns)
        set << quotedName(c) + u" = $"_s + QString::number(++n);
    const int keyParameter = ++n;
    for (const QString& c : columns) {
        // Text is checked letter for letter: a change of case by another PC is a change, although
        // the Polish collation calls the two texts equal.
        check << exactlyEqual(table, c, u"$"_s + QString::number(++n));
    }
    QString sql =
        u"UPDATE %1 SET %2 WHERE %3 = $%4"_s.arg(quotedName(table.name), set.join(u", "_s), quotedName(table.keyColumn))
            .arg(keyParameter);
    if (!check.isEmpty())
        sql += u" AND "_s + check.join(u" AND "_s);
    const QString action = u"Nie udało się zapisać zmian w tabeli „%1”"_s.arg(table.name);
    QVariantList params = values;
    params << key;
    params += expected;
    const auto update = [&] { return m_connection->execPrepared(sql, params, action).affectedRows() > 0; };
    try {
        return update();
    } catch (const ConnectionLost& lost) {
        if (m_inTransaction)
            throw;
        // The session ended: a new one, and the update once more. Repeating is safe, as it changes
        // only a row that still holds the expected values.
        try {
            m_connection->reconnect();
        } catch (const DataError& e) {
            if (lost.notRun())
                throw;
            throw DataError(u"%1\nPołączenie zostało przerwane w trakcie zapisu, więc nie wiadomo, czy zmiany w tabeli "
                            u"„%2” zostały zapisane. Sprawdź to po ponownym otwarciu okna."_s.arg(e.message(),
                                                                                             table.name));
        }
        if (update())
            return true;
        if (lost.notRun())
            return false;
        // The first try may have been committed just before the connection broke; the repeat then
        // finds the row changed, by this very update. Only a row holding something other than the
        // new values was changed by someone else.
        return holdsValues(table, key, columns, values);
    }
}

bool PostgresEngine::holdsValues(const TableInfo& table, qint64 key, const QStringList& columns,
                                 const QVariantList& values)
{
    QStringList check;
    int n = 1;
    for (const QString& c : columns) {
        const int i = table.columnIndex(c);
        const bool text = i >= 0 && isTextType(table.declaredTypes.at(i));
        check << quotedName(c) + (text ? u" COLLATE \"C\""_s : QString()) + u" IS NOT DISTINCT FROM $"_s +
                     QString::number(++n);
    }
    QString sql = u"SELECT count(*) FROM %1 WHERE %2 = $1"_s.arg(quotedName(table.name), quotedName(table.keyColumn));
    if (!check.isEmpty())
        sql += u" AND "_s + check.join(u" AND "_s);
    QVariantList params{key};
    params += values;
    const QString action = u"Nie udało się sprawdzić, czy zmiany w tabeli „%1” zostały zapisane"_s.arg(table.name);
    return m_connection->execPrepared(sql, params, action).value(0, 0).toLongLong() > 0;
}

bool PostgresEngine::deleteRow(const TableInfo& table, qint64 key)
{
    const QString sql = u"DELETE FROM %1 WHERE %2 = $1"_s.arg(quotedName(table.name), quotedName(table.keyColumn));
    const QString action = u"Nie udało się usunąć wiersza z tabeli „%1”"_s.arg(table.name);
    return reconnectingOnce(
        [&] { return m_connection->execPrepared(sql, {key}, action).affectedRows() > 0; });
}

std::optional<CommitCount> PostgresEngine::commitCount()
{
    // Inside a transaction the snapshot may be the transaction's own, and a failure would end it.
    if (m_inTransaction)
        return std::nullopt;
    QString snapshot;
    try {
        snapshot = reconnectingOnce([&] {
            return m_connection->execPrepared(u"SELECT pg_current_snapshot()::text"_s).value(0, 0).toString();
        });
    } catch (const DataError&) {
        return std::nullopt; // a server too old to tell: every list is read again
    }
    // "xmin:xmax:running,…"; xmin follows from the rest.
    const QStringList parts = snapshot.split(u':');
    bool ok = false;
    const quint64 next = parts.value(1).toULongLong(&ok);
    if (parts.size() != 3 || !ok)
        return std::nullopt;
    return CommitCount{m_connection->service() + u'/' + QString::fromUtf8(PQdb(m_connection->handle())), next,
                       parts.at(2)};
}

void PostgresEngine::inOneTransaction(const std::function<void()>& work)
{
    std::optional<PostgresConnection::Transaction> transaction;
    // A session that ended since the last action is replaced before the transaction begins.
    reconnectingOnce([&] { transaction.emplace(*m_connection); });
    m_inTransaction = true;
    try {
        work();
        transaction->commit();
    } catch (...) {
        m_inTransaction = false;
        throw;
    }
    m_inTransaction = false;
}

} // namespace tarn::data

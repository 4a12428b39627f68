#include "postgres_connection.h"

#include <libpq-fe.h>

#include <QLocale>

#include <algorithm>
#include <exception>
#include <vector>

using namespace Qt::StringLiterals;

namespace tarn::data {

namespace {

// Type ids of the server's built-in types (pg_type.oid); fixed across versions.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

QString serverMessage(const char* text)
{
    return QString::fromUtf8(text).trimmed();
}

// The text the server reads a value from, bound or copied.
QByteArray textForm(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest text that reads back as the same double: 0.1, not 0.10000000000000001.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toUtf8();
    case QMetaType::Bool:
        return v.toBool() ? "1" : "0";
    default: {
        QByteArray text = v.toString().toUtf8();
        // The server's text ends at a NUL; refuse rather than store a cut value.
        if (text.contains('\0'))
            throw DataError(u"Tekst zawiera znak o kodzie 0, którego baza danych na serwerze nie przyjmuje."_s);
        return text;
    }
    }
}

// The bound form of a value; the buffers live as long as this object.
struct Params
{
    std::vector<QByteArray> data;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    std::vector<Oid> types;

    explicit Params(const QVariantList& params)
    {
        const size_t n = size_t(params.size());
        data.resize(n);
        values.resize(n, nullptr);
        lengths.resize(n, 0);
        formats.resize(n, 0);
        types.resize(n, 0);
        for (size_t i = 0; i < n; ++i) {
            const QVariant& v = params.at(qsizetype(i));
            if (v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::QByteArray:
                // Raw bytes; the server reads them as the type of where they stand (bytea or text).
                data[i] = v.toByteArray();
                formats[i] = 1;
                break;
            default:
                data[i] = textForm(v);
                break;
            }
            values[i] = data[i].constData();
            lengths[i] = int(data[i].size());
        }
    }
};

// A numeric exactly as the server holds it. A whole value that fits is a whole number, as SQLite's
// numeric affinity keeps it; a value of at most 15 significant digits is the double that reads back
// as the same decimal; any other (more digits, 2^63 and beyond, NaN) stays its decimal text, which
// the server reads back as the same numeric when it is compared or written.
QVariant numericValue(QByteArrayView raw)
{
    const qsizetype point = raw.indexOf('.');
    const QByteArrayView whole = point < 0 ? raw : raw.first(point);
    QByteArrayView fraction = point < 0 ? QByteArrayView() : raw.sliced(point + 1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.chop(1);
    if (fraction.empty()) {
        bool ok = false;
        const qint64 n = whole.toLongLong(&ok);
        if (ok)
            return QVariant::fromValue(n);
    } else {
        int significant = 0;
        bool leading = true;
        for (const QByteArrayView part : {whole, fraction}) {
            for (const char c : part) {
                if (c < '0' || c > '9' || (leading && c == '0'))
                    continue;
                leading = false;
                ++significant;
            }
        }
        bool ok = false;
        const double d = raw.toDouble(&ok);
        if (ok && significant <= 15)
            return QVariant::fromValue(d);
    }
    return QString::fromLatin1(raw.data(), raw.size());
}

} // namespace

QByteArray serviceConnectionString(const QString& service)
{
    QByteArray quoted = service.toUtf8();
    quoted.replace('\\', "\\\\").replace('\'', "\\'");
    // A server that does not answer must not hold the program for long. Text and dates travel as
    // UTF-8 and ISO whatever the server or the account prefers, set here to spare a round trip.
    return "service='" + quoted +
           "' connect_timeout=10 application_name=tarn client_encoding=UTF8 options='-c DateStyle=ISO,YMD'";
}

// ---- PostgresResult ------------------------------------------------------------------------------

PostgresResult::PostgresResult(pg_result* result) : m_result(result) {}

PostgresResult::~PostgresResult()
{
    if (m_result)
        PQclear(m_result);
}

PostgresResult::PostgresResult(PostgresResult&& other) noexcept : m_result(std::exchange(other.m_result, nullptr)) {}

PostgresResult& PostgresResult::operator=(PostgresResult&& other) noexcept
{
    if (this != &other) {
        if (m_result)
            PQclear(m_result);
        m_result = std::exchange(other.m_result, nullptr);
    }
    return *this;
}

int PostgresResult::rows() const
{
    return m_result ? PQntuples(m_result) : 0;
}

int PostgresResult::columns() const
{
    return m_result ? PQnfields(m_result) : 0;
}

bool PostgresResult::isNull(int row, int column) const
{
    return PQgetisnull(m_result, row, column) != 0;
}

QByteArrayView PostgresResult::bytes(int row, int column) const
{
    return QByteArrayView(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
}

QVariant PostgresResult::value(int row, int column) const
{
    if (isNull(row, column))
        return {};
    const QByteArrayView raw = bytes(row, column);
    switch (PQftype(m_result, column)) {
    case kInt8:
    case kInt4:
    case kInt2:
    case kOid:
        return QVariant::fromValue(raw.toLongLong());
    case kBool:
        return QVariant::fromValue(qint64(raw == "t" ? 1 : 0));
    case kFloat4:
    case kFloat8:
        return QVariant::fromValue(raw.toDouble());
    case kNumeric:
        return numericValue(raw);
    case kBytea:
        // Text format of bytea: "\x" and hex digits.
        return QVariant::fromValue(QByteArray::fromHex(raw.sliced(std::min<qsizetype>(2, raw.size())).toByteArray()));
    default:
        return QString::fromUtf8(raw.data(), raw.size());
    }
}

pg_result* PostgresResult::release()
{
    return std::exchange(m_result, nullptr);
}

qint64 PostgresResult::affectedRows() const
{
    return m_result ? QByteArrayView(PQcmdTuples(m_result)).toLongLong() : 0;
}

// ---- PostgresConnection --------------------------------------------------------------------------

PostgresConnection::PostgresConnection(const QString& service) : m_service(service)
{
    connect();
}

PostgresConnection::~PostgresConnection()
{
    if (m_conn)
        PQfinish(m_conn);
}

void PostgresConnection::connect()
{
    if (m_service.trimmed().isEmpty())
        throw DataError(u"Nie podano nazwy usługi serwera bazy danych (ustawienie store/service)."_s);
    m_conn = PQconnectdb(serviceConnectionString(m_service).constData());
    if (!m_conn)
        throw DataError(u"Brak pamięci na połączenie z serwerem bazy danych."_s);
    if (PQstatus(m_conn) != CONNECTION_OK)
        failConnect();
}

void PostgresConnection::failConnect()
{
    const QString why = serverMessage(PQerrorMessage(m_conn));
    PQfinish(m_conn);
    m_conn = nullptr;
    const QString service = m_service;
    // libpq's words are matched only to choose the advice; they are shown in full after it.
    if (why.contains(u"definition of service"_s) || why.contains(u"service file"_s))
        throw DataError(u"Nie znaleziono usługi „%1” w pliku usług PostgreSQL (pg_service.conf). Dopisz ją tam "
                        u"albo popraw ustawienie store/service.\n(%2)"_s.arg(service, why));
    if (why.contains(u"password authentication failed"_s) || why.contains(u"no password supplied"_s) ||
        why.contains(u"authentication failed"_s))
        throw DataError(u"Serwer bazy danych (usługa „%1”) odmówił zalogowania: złe hasło albo nieznany użytkownik. "
                        u"Sprawdź wpis w pliku haseł PostgreSQL (.pgpass).\n(%2)"_s.arg(service, why));
    if (why.contains(u"does not exist"_s))
        throw DataError(u"Na serwerze (usługa „%1”) nie ma bazy danych albo użytkownika podanego w pliku usług.\n(%2)"_s
                            .arg(service, why));
    if (why.contains(u"Connection refused"_s) || why.contains(u"could not connect"_s) ||
        why.contains(u"timeout expired"_s) || why.contains(u"could not translate host name"_s) ||
        why.contains(u"No such file or directory"_s) || why.contains(u"No route to host"_s))
        throw DataError(u"Serwer bazy danych (usługa „%1”) nie odpowiada. Sprawdź, czy serwer działa i czy ten "
                        u"komputer ma połączenie z siecią biura.\n(%2)"_s.arg(service, why));
    throw DataError(u"Nie udało się połączyć z serwerem bazy danych (usługa „%1”).\n(%2)"_s.arg(service, why));
}

bool PostgresConnection::isOk() const
{
    return m_conn && PQstatus(m_conn) == CONNECTION_OK;
}

void PostgresConnection::reconnect()
{
    m_prepared.clear();
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    connect();
}

PostgresResult PostgresConnection::check(pg_result* raw, const QString& action)
{
    PostgresResult result(raw);
    const ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
    // COPY … FROM STDIN / TO STDOUT: the data follows through libpq's copy calls.
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_IN ||
        status == PGRES_COPY_OUT)
        return result;
    const QString lead = action.isEmpty() ? u"Błąd bazy danych na serwerze"_s : action;
    const QString why = serverMessage(raw ? PQresultErrorMessage(raw) : PQerrorMessage(m_conn));
    const QByteArray state = raw ? QByteArray(PQresultErrorField(raw, PG_DIAG_SQLSTATE)) : QByteArray();
    // Class 57P (operator intervention) and 08 (connection exception) end the session too.
    if (!isOk() || state.startsWith("57P") || state.startsWith("08")) {
        // A session the server ended (57P) ended before this statement; a connection that just
        // broke may have broken after the server committed it.
        const bool notRun = state.startsWith("57P");
        throw ConnectionLost(
            u"%1: połączenie z serwerem bazy danych (usługa „%2”) zostało przerwane. %3\n(%4)"_s.arg(
                lead, m_service,
                notRun ? u"Nic z tej czynności nie zostało zapisane; spróbuj ponownie."_s
                       : u"Sprawdź po ponownym otwarciu okna, czy zmiana została zapisana."_s,
                why),
            notRun);
    }
    // Class 22 (data exception) and 23 (integrity): the value, not the statement, was wrong.
    if (state.startsWith("22") || state.startsWith("23"))
        throw DataError(u"%1: serwer bazy danych nie przyjął wartości.\n(%2)"_s.arg(lead, why));
    throw DataError(u"%1: %2"_s.arg(lead, why));
}

PostgresResult PostgresConnection::exec(const QString& sql, const QVariantList& params, const QString& action,
                                        Format result)
{
    if (!m_conn)
        throw ConnectionLost(u"Brak połączenia z serwerem bazy danych (usługa „%1”)."_s.arg(m_service), true);
    const Params p(params);
    const QByteArray text = sql.toUtf8();
    return check(PQexecParams(m_conn, text.constData(), int(p.values.size()), p.types.data(), p.values.data(),
                              p.lengths.data(), p.formats.data(), int(result)),
                 action);
}

PostgresResult PostgresConnection::execPrepared(const QString& sql, const QVariantList& params, const QString& action,
                                                Format result)
{
    if (!m_conn)
        throw ConnectionLost(u"Brak połączenia z serwerem bazy danych (usługa „%1”)."_s.arg(m_service), true);
    const Params p(params);
    if (const auto it = m_prepared.constFind(sql); it != m_prepared.cend())
        return check(PQexecPrepared(m_conn, it->constData(), int(p.values.size()), p.values.data(),
                                    p.lengths.data(), p.formats.data(), int(result)),
                     action);
    // First use on this session: prepare and run in one round trip. The windows open a session
    // for every reload, so a separate round trip to prepare would cost each statement twice.
    const QByteArray name = "tarn_" + QByteArray::number(m_prepared.size() + 1);
    const QByteArray text = sql.toUtf8();
    if (!PQenterPipelineMode(m_conn))
        return check(nullptr, action);
    const bool sent =
        PQsendPrepare(m_conn, name.constData(), text.constData(), int(p.types.size()), p.types.data()) &&
        PQsendQueryPrepared(m_conn, name.constData(), int(p.values.size()), p.values.data(), p.lengths.data(),
                            p.formats.data(), int(result)) &&
        PQpipelineSync(m_conn);
    // The statement commits at the sync point, so its own result says nothing of the commit: a
    // deferred constraint or a serialization failure arrives as one more error before the sync.
    // Every result up to the sync is read; the first error is the one to report.
    PostgresResult prepared, executed, firstError;
    bool synced = false;
    if (sent) {
        int results = 0, emptyInARow = 0;
        while (!synced) {
            PGresult* raw = PQgetResult(m_conn);
            if (!raw) {
                // Each query's results end with one null; two in a row means nothing more is coming.
                if (++emptyInARow > 1 || PQstatus(m_conn) != CONNECTION_OK)
                    break;
                continue;
            }
            emptyInARow = 0;
            const ExecStatusType status = PQresultStatus(raw);
            if (status == PGRES_PIPELINE_SYNC) {
                PQclear(raw);
                synced = true;
                break;
            }
            PostgresResult r(raw);
            const bool failed = status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK &&
                                status != PGRES_PIPELINE_ABORTED && status != PGRES_EMPTY_QUERY;
            if (failed && !firstError.handle())
                firstError = std::move(r);
            else if (results == 0)
                prepared = std::move(r);
            else if (results == 1)
                executed = std::move(r);
            ++results;
        }
    }
    const bool left = PQexitPipelineMode(m_conn) != 0;
    // The statement's name is the session's once the prepare went through, whatever the commit did.
    if (prepared.handle() && PQresultStatus(prepared.handle()) == PGRES_COMMAND_OK)
        m_prepared.insert(sql, name);
    std::exception_ptr failure;
    try {
        if (!sent)
            check(nullptr, action);
        if (firstError.handle())
            check(firstError.release(), action);
        if (!synced || !left || !executed.handle())
            throw ConnectionLost(u"%1: połączenie z serwerem bazy danych (usługa „%2”) zostało przerwane. Sprawdź po "
                                 u"ponownym otwarciu okna, czy zmiana została zapisana."_s
                                     .arg(action.isEmpty() ? u"Błąd bazy danych na serwerze"_s : action, m_service),
                                 false);
    } catch (...) {
        failure = std::current_exception();
    }
    // A session still in pipeline mode would refuse every later statement: start a new one.
    if (!left)
        abandonSession();
    if (failure)
        std::rethrow_exception(failure);
    return executed;
}

void PostgresConnection::abandonSession()
{
    m_prepared.clear();
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    try {
        connect();
    } catch (const DataError&) {
        // The server is away; the next statement says so and the engine tries again.
    }
}

void PostgresConnection::appendCopyRow(QByteArray& out, const QVariantList& row)
{
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i)
            out += '\t';
        const QVariant& v = row.at(i);
        if (v.isNull()) {
            out += "\\N";
            continue;
        }
        // bytea in its hex input form; COPY's own escape doubles the backslash.
        const QByteArray text = v.typeId() == QMetaType::QByteArray ? "\\x" + v.toByteArray().toHex() : textForm(v);
        if (std::none_of(text.cbegin(), text.cend(),
                         [](char c) { return c == '\\' || c == '\t' || c == '\n' || c == '\r'; })) {
            out += text;
            continue;
        }
        for (const char c : text) {
            switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
            }
        }
    }
    out += '\n';
}

qint64 PostgresConnection::copyIn(const QString& copySql, QByteArrayView rows, const QString& action)
{
    if (!m_conn)
        throw ConnectionLost(u"Brak połączenia z serwerem bazy danych (usługa „%1”)."_s.arg(m_service), true);
    check(PQexec(m_conn, copySql.toUtf8().constData()), action);
    // In pieces: libpq takes an int length, and a piece at a time keeps its own buffer small.
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    bool sent = true;
    for (qsizetype at = 0; sent && at < rows.size(); at += kPiece) {
        const QByteArrayView piece = rows.sliced(at, std::min(kPiece, rows.size() - at));
        sent = PQputCopyData(m_conn, piece.data(), int(piece.size())) == 1;
    }
    if (sent)
        PQputCopyEnd(m_conn, nullptr);
    // Every result is taken, so the session is ready for the next statement; the first failure counts.
    pg_result* outcome = nullptr;
    while (pg_result* next = PQgetResult(m_conn)) {
        if (outcome && PQresultStatus(outcome) != PGRES_COMMAND_OK) {
            PQclear(next);
            continue;
        }
        PQclear(outcome);
        outcome = next;
    }
    return check(outcome, action).affectedRows();
}

// ---- Transaction ---------------------------------------------------------------------------------

PostgresConnection::Transaction::Transaction(PostgresConnection& connection) : m_connection(connection)
{
    m_connection.exec(u"BEGIN"_s);
}

PostgresConnection::Transaction::~Transaction()
{
    if (m_done || !m_connection.isOk())
        return;
    // Nothing of the failed work is kept; an error while undoing it has nothing left to save.
    PQclear(PQexec(m_connection.handle(), "ROLLBACK"));
}

void PostgresConnection::Transaction::commit()
{
    m_connection.exec(u"COMMIT"_s);
    m_done = true;
}

} // namespace tarn::data

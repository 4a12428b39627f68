#include "connection.h"
#include "data_error.h"
#include "engine.h"
using namespace Qt::StringLiterals;
namespace tarn::data {
ConnectionSettings parseConnectionString(const QString&) { throw DataError(u"not yet"_s); }
Connection::Connection(QObject* parent) : QObject(parent) {}
Connection::~Connection() = default;
void Connection::setConnectionString(const QString& text) { m_connectionString = text; }
QString Connection::connectionString() const { return m_connectionString; }
void Connection::open() { throw DataError(u"not yet"_s); }
void Connection::close() {}
bool Connection::isConnected() const { return false; }
void Connection::setConnected(bool c) { if (c) open(); else close(); }
Engine& Connection::engine() const { throw DataError(u"not yet"_s); }
} // namespace tarn::data

/*
 * Sets up a password login in the office role and tears it down again. The packaged role script
 * runs first, through psql, because the login is then created as a member of the role. A service
 * entry on the test server makes it reachable by name.
 */
#include "office_login.h"

#include "pg_test_server.h"

#include <QProcess>

using namespace Qt::StringLiterals;

namespace tarn::testsupport {

OfficeLogin::OfficeLogin(PgTestServer& server, const QString& name)
    : m_server(server), m_role(server.database() + u"_biuro"_s), m_login(server.database() + u'_' + name)
{
    QProcess psql;
    psql.start(u"psql"_s, {u"-X"_s, u"-q"_s, u"service="_s + server.service(), u"-v"_s, u"role="_s + m_role, u"-f"_s,
                           QString::fromUtf8(TARN_SOURCE_DIR) + u"/packaging/tarn-office-role.sql"_s});
    if (!psql.waitForFinished(60000) || psql.exitCode() != 0) {
        m_error = u"the role file failed: "_s + QString::fromLocal8Bit(psql.readAllStandardError());
        return;
    }
    server.exec(u"CREATE ROLE \"%1\" LOGIN PASSWORD 'haslo-testu' IN ROLE \"%2\""_s.arg(m_login, m_role));
    m_created = true;
    server.defineService(m_login, u"host=%1\nport=%2\ndbname=%3\nuser=%4\npassword=haslo-testu\n"_s.arg(
                                      QString::fromLocal8Bit(qgetenv("PGHOST")),
                                      QString::fromLocal8Bit(qgetenv("PGPORT")), server.database(), m_login));
}

OfficeLogin::~OfficeLogin()
{
    if (m_created) {
        // PostgreSQL refuses to drop a role that still owns objects or holds privileges in a
        // database, so those go first.
        m_server.exec(u"DROP OWNED BY \"%1\", \"%2\""_s.arg(m_login, m_role));
        m_server.exec(u"DROP ROLE \"%1\""_s.arg(m_login));
    }
    m_server.exec(u"DROP ROLE IF EXISTS \"%1\""_s.arg(m_role));
}

} // namespace tarn::testsupport

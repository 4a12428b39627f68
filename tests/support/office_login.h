#pragma once

#include <QString>

namespace tarn::testsupport {

class PgTestServer;

/// A login in the office's role, as the package's role file makes it, on the test server's
/// database. It signs in with a password through a service of its own, named as the login. The
/// login and the role belong to the whole server: both are dropped again when this object goes.
class OfficeLogin
{
public:
    /// `name` tells this login apart from other tests' (the database's name goes before it).
    OfficeLogin(PgTestServer& server, const QString& name);
    ~OfficeLogin();
    OfficeLogin(const OfficeLogin&) = delete;
    OfficeLogin& operator=(const OfficeLogin&) = delete;

    /// Empty when the login is ready; otherwise what failed.
    const QString& error() const { return m_error; }
    /// The login, which is also its service's name.
    const QString& login() const { return m_login; }

private:
    PgTestServer& m_server;
    QString m_role;
    QString m_login;
    QString m_error;
    bool m_created = false;
};

} // namespace tarn::testsupport

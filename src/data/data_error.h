#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

namespace tarn::data {

/// The one error type of the data layer. Its message is shown to the user as it stands.
class DataError : public std::exception
{
public:
    explicit DataError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace tarn::data

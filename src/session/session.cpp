#include "session.h"

#include "dates.h"

using namespace Qt::StringLiterals;

namespace tarn::session {

QDateTime data;
quint16 rok = 0;
quint16 miesiac = 0;
quint16 dzien = 0;
QString rok_;
QString miesiac_;
QString dzien_;
QString adocon;
QString login;
QString password;
QString pracownik;
qint32 id_pracownika = 0;

qint32 ok02 = 0;
qint32 ok03 = 0;
qint32 ok04 = 0;
qint32 ok05 = 0;
qint32 ok06 = 0;
qint32 ok07 = 0;
qint32 ok08 = 0;

void setStartDate(const QDate& today)
{
    data = QDateTime(today, QTime(0, 0));
    rok = static_cast<quint16>(today.year());
    miesiac = static_cast<quint16>(today.month());
    dzien = static_cast<quint16>(today.day());
    rok_ = QString::number(rok).rightJustified(4, u'0');
    miesiac_ = QString::number(miesiac).rightJustified(2, u'0');
    dzien_ = QString::number(dzien).rightJustified(2, u'0');
}

QString shortDateFormat()
{
    return data::dates::shortDateFormat();
}

QString longTimeFormat()
{
    return u"HH:mm:ss"_s;
}

} // namespace tarn::session

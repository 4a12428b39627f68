#include "statement_translator.h"
#include <QDateTime>
using namespace Qt::StringLiterals;
namespace tarn::data {
SelectStatement translateStatement(const QString&) { throw DataError(u"not yet"_s); }
QDateTime parseDateLiteral(QStringView) { return {}; }
} // namespace tarn::data

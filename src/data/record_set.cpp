#include "record_set.h"
#include "data_error.h"
using namespace Qt::StringLiterals;
namespace tarn::data {
class RecordSetPrivate {};
RecordSet::RecordSet(QObject* parent) : QObject(parent) {}
RecordSet::~RecordSet() = default;
void RecordSet::setConnection(Connection*) {}
Connection* RecordSet::connection() const { return nullptr; }
void RecordSet::setCommandText(const QString&) {}
QString RecordSet::commandText() const { return {}; }
void RecordSet::open() { throw DataError(u"not yet"_s); }
void RecordSet::close() {}
bool RecordSet::isActive() const { return false; }
void RecordSet::setActive(bool a) { if (a) open(); else close(); }
RecordSetState RecordSet::state() const { return RecordSetState::Inactive; }
bool RecordSet::isEditing() const { return false; }
void RecordSet::first() {}
void RecordSet::next() {}
void RecordSet::prior() {}
void RecordSet::last() {}
bool RecordSet::eof() const { return true; }
bool RecordSet::bof() const { return true; }
bool RecordSet::isEmpty() const { return true; }
int RecordSet::recordCount() const { return 0; }
int RecordSet::recNo() const { return 0; }
void RecordSet::setRecNo(int) {}
bool RecordSet::locate(const QString&, const QVariant&) { return false; }
void RecordSet::refresh() {}
QStringList RecordSet::fieldNames() const { return {}; }
int RecordSet::fieldIndex(const QString&) const { return -1; }
ColumnKind RecordSet::fieldKind(int) const { return ColumnKind::Text; }
QVariant RecordSet::fieldValue(const QString&) const { return {}; }
QString RecordSet::fieldText(const QString&) const { return {}; }
void RecordSet::setFieldValue(const QString&, const QVariant&) {}
bool RecordSet::isModified() const { return false; }
void RecordSet::append() {}
void RecordSet::insert() {}
void RecordSet::edit() {}
void RecordSet::post() {}
void RecordSet::cancel() {}
void RecordSet::updateBatch() {}
void RecordSet::cancelUpdates() {}
void RecordSet::deleteRecord() {}
QVariant RecordSet::valueAt(int, int) const { return {}; }
bool RecordSet::isLongField(int) const { return false; }
} // namespace tarn::data

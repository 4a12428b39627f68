#pragma once

#include <QString>
#include <QVariant>

namespace tarn::data::values {

/// A value as a person reads it in grids, controls and printed reports: "" for Null; days in the
/// short date format; date-times without seconds unless they have any, and the bare day at
/// midnight; real numbers with the decimal comma; whole numbers without grouping ("1234").
/// The edit controls write this text back, so value conversion reads every form given here.
QString displayText(const QVariant& value);

} // namespace tarn::data::values

#pragma once

#include "form_layout.h"

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace tarn::localstore {

/// One hidden maintenance control. `name` becomes its objectName, the one place it is written;
/// `bind` is the member that holds it.
struct HiddenControl
{
    enum class Kind { Button, Grid, Text, Circle };

    QString name;
    framework::Binding bind{};
    Kind kind = Kind::Button;
    QRect at{};
    QString caption{}; ///< buttons only
};

/// Builds the controls on `host`, hidden and in table order, and fills each row's member. They are
/// placed once and stay put: the host's own layout does not move them.
void buildHidden(QWidget* host, const QList<HiddenControl>& table);

} // namespace tarn::localstore

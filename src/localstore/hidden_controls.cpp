/*
 * Turns a table of hidden controls into child widgets of one host. For each row create() picks the
 * widget class, and buildHidden() then names, places and hides the widget and hands it to the
 * bound member.
 */
#include "hidden_controls.h"

#include "action_controls.h"
#include "shape.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>

namespace tarn::localstore {

namespace {

QWidget* create(QWidget* host, const HiddenControl& c)
{
    switch (c.kind) {
    case HiddenControl::Kind::Button: {
        auto* b = new framework::SpeedButton(host);
        b->setText(c.caption);
        return b;
    }
    case HiddenControl::Kind::Grid: {
        auto* g = new QTableView(host);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->verticalHeader()->hide();
        return g;
    }
    case HiddenControl::Kind::Text:
        return new QLabel(host);
    case HiddenControl::Kind::Circle:
        return new widgets::Shape(host);
    }
    // A new Kind needs a case above, because buildHidden() uses the result without a null check.
    return nullptr;
}

} // namespace

void buildHidden(QWidget* host, const QList<HiddenControl>& table)
{
    for (const HiddenControl& c : table) {
        QWidget* w = create(host, c);
        w->setObjectName(c.name);
        w->setGeometry(c.at);
        // Hidden explicitly, so that showing the host later does not show the control.
        w->setVisible(false);
        // A row without a binding passes, as assign() then returns true.
        if (!c.bind.assign(w))
            qFatal("Control %s is bound to a member of another type", qPrintable(c.name));
    }
}

} // namespace tarn::localstore

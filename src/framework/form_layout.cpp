/*
 * Creates a window's controls from a table and keeps them placed as the window is resized. build()
 * makes each control as a child of the client, hands it to its bound member, remembers its
 * rectangle and anchors, and then links the tab order. place() works out positions from those
 * remembered rectangles and the difference between the client's size and the design size; it runs
 * at the end of build() and again on each resize event of the client.
 */
#include "form_layout.h"

#include "action_controls.h"
#include "db_combo_box.h"
#include "db_date_edit.h"
#include "db_edit.h"
#include "db_grid.h"
#include "db_lookup_combo_box.h"
#include "db_memo.h"
#include "db_rich_edit.h"
#include "db_text.h"
#include "filter_controls.h"
#include "shape.h"

#include <QEvent>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace tarn::framework {

using namespace tarn::widgets;

FormLayout::FormLayout(QWidget* client, QSize designSize, const QFont& windowFont)
    : QObject(client), m_client(client), m_designSize(designSize), m_font(windowFont)
{
    // Child controls inherit this font unless their table entry asks for another in create().
    client->setFont(windowFont);
    client->resize(designSize);
    client->installEventFilter(this);
}

QWidget* FormLayout::widget(const QString& name) const
{
    // Gives null for an unknown name. If two table entries share a name, the later one is found
    // here, though both are still placed.
    return m_byName.value(name);
}

namespace {

// Returns the concrete type, so the caller can go on to set options such as setDataReadOnly()
// without a cast.
template <typename T>
T* bind(T* control, const Control& c)
{
    control->setDataSource(c.source);
    control->setDataField(c.field);
    return control;
}

void setColors(QWidget* w, const Control& c)
{
    // An invalid colour means the entry sets none; with both invalid the control keeps following
    // the inherited palette.
    if (!c.color.isValid() && !c.textColor.isValid())
        return;
    QPalette p = w->palette();
    if (c.color.isValid()) {
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            p.setColor(role, c.color);
        // A plain child widget does not paint its own background by default, so without this the
        // Window colour would not show on a label.
        w->setAutoFillBackground(true);
    }
    if (c.textColor.isValid())
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(role, c.textColor);
    w->setPalette(p);
}

} // namespace

QWidget* FormLayout::create(const Control& c)
{
    QWidget* w = nullptr;
    switch (c.kind) {
    case Kind::Label: {
        auto* l = new QLabel(c.caption, m_client);
        w = l;
        break;
    }
    case Kind::StaticText: {
        auto* t = new StaticText(m_client);
        t->setText(c.caption);
        t->setCursor(Qt::PointingHandCursor);
        w = t;
        break;
    }
    case Kind::SpeedButton: {
        auto* b = new SpeedButton(m_client);
        b->setText(c.caption);
        b->setCursor(Qt::PointingHandCursor);
        w = b;
        break;
    }
    case Kind::Shape: {
        auto* s = new Shape(m_client);
        // The same red as EditProtocol::kBrowse, so an indicator starts out in the browse state.
        s->setBrushColor(Qt::red);
        w = s;
        break;
    }
    case Kind::DBText:
        w = bind(new DBText(m_client), c);
        break;
    case Kind::DBEdit: {
        auto* e = bind(new DBEdit(m_client), c);
        e->setDataReadOnly(c.readOnly);
        w = e;
        break;
    }
    case Kind::DBDateEdit: {
        auto* e = bind(new DBDateEdit(m_client), c);
        e->setDataReadOnly(c.readOnly);
        w = e;
        break;
    }
    case Kind::DBComboBox: {
        auto* b = bind(new DBComboBox(m_client), c);
        b->setDataReadOnly(c.readOnly);
        w = b;
        break;
    }
    case Kind::DBRichEdit: {
        auto* e = bind(new DBRichEdit(m_client), c);
        e->setDataReadOnly(c.readOnly);
        e->setTabChangesFocus(true); // Tab moves on, as in every other edit of the window
        w = e;
        break;
    }
    case Kind::DBMemo: {
        auto* e = bind(new DBMemo(m_client), c);
        e->setDataReadOnly(c.readOnly);
        w = e;
        break;
    }
    case Kind::DBLookup: {
        auto* b = bind(new DBLookupComboBox(m_client), c);
        b->setDataReadOnly(c.readOnly);
        w = b;
        break;
    }
    case Kind::DBGrid: {
        auto* g = new DBGrid(m_client);
        // The grid is given a source but no field, which is why it does not go through bind().
        g->setDataSource(c.source);
        g->setReadOnly(c.readOnly);
        w = g;
        break;
    }
    case Kind::PageControl: {
        auto* tabs = new QTabWidget(m_client);
        // Clicking a tab leaves the keyboard focus where it was.
        tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
        // The windows' tabs are drawn as buttons: raised, the active one pressed in, and no frame
        // around the page. The style sheet is the tab bar's alone: set on the tab widget it would
        // style every control of every page through the slower style-sheet style.
        tabs->setDocumentMode(true);
        tabs->tabBar()->setDrawBase(false);
        tabs->tabBar()->setStyleSheet(u"QTabBar::tab { background: palette(button); border: 2px outset palette(mid);"
                                      u" padding: 3px 10px; margin: 2px 3px 3px 0px; }"
                                      u"QTabBar::tab:selected { background: palette(midlight); border-style: inset; }"
                                      u"QTabBar::tab:!selected:hover { background: palette(light); }"_s);
        w = tabs;
        break;
    }
    case Kind::DatePicker:
        w = new DatePicker(m_client);
        break;
    case Kind::FilterComboBox:
        w = new FilterComboBox(m_client);
        break;
    case Kind::SearchEdit:
        w = new SearchEdit(m_client);
        break;
    }
    w->setObjectName(c.name);
    if (!c.font.family.isEmpty() || c.font.points > 0 || c.font.bold || c.font.italic) {
        // Starts from the window font and replaces what the entry gives. Bold and italic are
        // always assigned: an entry with only 12 points keeps the window's family but is not bold,
        // even if the window font is.
        QFont f = m_font;
        if (!c.font.family.isEmpty())
            f.setFamily(c.font.family);
        if (c.font.points > 0)
            f.setPointSize(c.font.points);
        f.setBold(c.font.bold);
        f.setItalic(c.font.italic);
        w->setFont(f);
    }
    setColors(w, c);
    // Labels and flat buttons never take the focus; the rest take it by click, and by Tab when listed.
    if (c.kind != Kind::Label && c.kind != Kind::StaticText && c.kind != Kind::SpeedButton && c.kind != Kind::Shape &&
        c.kind != Kind::DBText && c.kind != Kind::PageControl)
        w->setFocusPolicy(c.tab == kNoTab ? Qt::ClickFocus : Qt::StrongFocus);
    w->setGeometry(c.at);
    // Set explicitly because Qt keeps a child hidden when it is added to a parent that is already
    // shown.
    w->setVisible(c.visible);
    return w;
}

void FormLayout::build(const QList<Control>& table)
{
    QList<std::pair<int, QWidget*>> tabbed;
    for (const Control& c : table) {
        QWidget* w = create(c);
        // A failed assignment ends the program through qFatal(), so a table entry that does not
        // match its member cannot go unnoticed.
        if (!c.bind.assign(w))
            qFatal("Control %s is bound to a member of another type", qPrintable(c.name));
        m_byName.insert(c.name, w);
        m_placed.append({w, c.at, c.anchors});
        if (c.tab != kNoTab)
            tabbed.append({c.tab, w});
    }
    // Stable, so entries with equal tab numbers keep their table order: A with 2, B with 1 and C
    // with 1 give B, C, A, linked below as B to C and C to A.
    std::stable_sort(tabbed.begin(), tabbed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 1; i < tabbed.size(); ++i)
        QWidget::setTabOrder(tabbed.at(i - 1).second, tabbed.at(i).second);
    // The client may no longer have its design size by now, so the anchors are applied once
    // without waiting for a resize.
    place();
}

void FormLayout::place()
{
    // With a design width of 800 and a client 1000 wide, dw is 200. A control at left 10, 300
    // wide, grows to 500 when anchored Left and Right, moves to left 210 with Right alone, and
    // otherwise stays put. A smaller client gives negative values.
    const int dw = m_client->width() - m_designSize.width();
    const int dh = m_client->height() - m_designSize.height();
    for (const Placed& p : std::as_const(m_placed)) {
        if (!p.widget)
            continue;
        // Always starts from the table's rectangle, not the current geometry, so repeated resizes
        // do not add up and a size cut to 0 comes back when the client grows again.
        QRect r = p.at;
        if ((p.anchors & Left) && (p.anchors & Right))
            r.setWidth(std::max(0, r.width() + dw));
        else if (p.anchors & Right)
            r.moveLeft(r.left() + dw);
        if ((p.anchors & Top) && (p.anchors & Bottom))
            r.setHeight(std::max(0, r.height() + dh));
        else if (p.anchors & Bottom)
            r.moveTop(r.top() + dh);
        p.widget->setGeometry(r);
    }
}

bool FormLayout::eventFilter(QObject* watched, QEvent* event)
{
    // Qt has already updated the client's size when this event arrives, so place() reads the new
    // one. The event is not consumed, and the client still handles it.
    if (watched == m_client && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

} // namespace tarn::framework

#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

namespace tarn::data {
class DataSource;
}

namespace tarn::framework {

/// The kinds of control a record window is built from.
enum class Kind {
    Label,          ///< caption text
    StaticText,     ///< clickable action text with a sunken border
    SpeedButton,    ///< flat button that takes no focus
    Shape,          ///< the edit-state circle
    DBText,         ///< bound label
    DBEdit,         ///< bound one-line edit
    DBDateEdit,     ///< bound date edit that may be left empty
    DBComboBox,     ///< bound drop-down with free text
    DBRichEdit,     ///< bound rich-text edit
    DBMemo,         ///< bound multi-line plain-text edit
    DBLookup,       ///< bound lookup list over another data source (set its list afterwards)
    DBGrid,         ///< bound grid
    PageControl,    ///< tabs; each page is built by a FormLayout of its own
    DatePicker,     ///< filter bar day picker
    FilterComboBox, ///< filter bar drop-down
    SearchEdit,     ///< filter bar search text
};

/// Sides of the window a control keeps its distance to; with both sides of a direction it grows.
enum Anchor { Left = 1, Top = 2, Right = 4, Bottom = 8 };
inline constexpr int kTopLeft = Left | Top;
inline constexpr int kBottomLeft = Left | Bottom;
inline constexpr int kAllSides = Left | Top | Right | Bottom;

/// Tab order of a control that Tab does not reach (it still takes the focus by click or program).
inline constexpr int kNoTab = -1;

struct Font
{
    QString family{};
    int points = 0; ///< 0: the window's
    bool bold = false;
    bool italic = false;
};

/// Where the table puts a control it built: the address of the window's member that holds it, as in
/// `.bind = &m_confirmButton`. The member's type says what the control must be; a row whose kind
/// builds something else stops the program at once, naming the row.
class Binding
{
public:
    Binding() = default;
    template <typename T>
    Binding(T** member) // NOLINT: implicit, so that a table row reads `.bind = &m_member`
        : m_assign([member](QWidget* built) {
              *member = qobject_cast<T*>(built);
              return *member != nullptr;
          })
    {
    }
    /// Fills the member; false when the control is not of its type.
    bool assign(QWidget* built) const { return !m_assign || m_assign(built); }

private:
    std::function<bool(QWidget*)> m_assign;
};

/// One row of a window's control table. `name` becomes the control's objectName: the one place a
/// window writes it. The window reaches the control through the member `bind` names, never by
/// looking the name up again.
struct Control
{
    QString name;
    Binding bind{};
    Kind kind = Kind::Label;
    QRect at{};        ///< position and size in the designed client area
    QString caption{}; ///< text of labels, buttons and action texts
    QString field{};   ///< bound column
    data::DataSource* source = nullptr;
    QColor color{};     ///< background; invalid: the toolkit's
    QColor textColor{}; ///< invalid: the toolkit's
    Font font{};
    int tab = kNoTab;
    int anchors = kTopLeft;
    bool readOnly = false;
    bool visible = true;
};

/// Builds a window's controls from its table into one client widget, finds them by name, and keeps
/// each where its anchors say when the client area changes size.
class FormLayout : public QObject
{
    Q_OBJECT
public:
    /// `client` is the window's client widget, designed at `designSize`.
    FormLayout(QWidget* client, QSize designSize, const QFont& windowFont);

    void build(const QList<Control>& table);

    QWidget* client() const { return m_client; }
    QWidget* widget(const QString& name) const;
    template <typename T>
    T* get(const QString& name) const
    {
        return qobject_cast<T*>(widget(name));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* create(const Control& c);
    void place();

    struct Placed
    {
        QPointer<QWidget> widget;
        QRect at;
        int anchors;
    };
    QWidget* m_client;
    QSize m_designSize;
    QFont m_font;
    QList<Placed> m_placed;
    QHash<QString, QWidget*> m_byName;
};

} // namespace tarn::framework

#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QKeyEvent;
class QLineEdit;

namespace tarn::data {
class Connection;
class RecordSet;
} // namespace tarn::data

namespace tarn::widgets {
class DBText;
class Shape;
} // namespace tarn::widgets

namespace tarn::framework {

/// What sets one record window's protocol apart from another's: the order of the steps of Add and
/// Edit, and how Confirm posts and refreshes.
struct ProtocolSteps
{
    enum class Add {
        FocusGreenAppend, ///< focus the entry edit, green, append
        GreenFocusAppend, ///< green, focus the entry edit, append
        GreenAppend,      ///< green, append; the focus stays
    };
    enum class Edit {
        GreenEditFocus, ///< green, edit mode, focus the entry edit
        GreenFocusEdit, ///< green, focus the entry edit, edit mode
    };
    enum class Refresh {
        None,      ///< the record set keeps its rows
        Reopen,    ///< close and reopen the same statement, back to the row number
        Reconnect, ///< close, reconnect the connection, reopen, back to the row number
    };
    Add add = Add::GreenFocusAppend;
    Edit edit = Edit::GreenFocusEdit;
    Refresh refresh = Refresh::None;
    bool applyBatch = false;      ///< apply pending batch updates right after the post
    bool redAfterRefresh = false; ///< the indicator turns red after the re-read instead of before it
};

/// The browse/edit protocol of one record window: the indicator, Add, Edit, the cancel routine,
/// Cancel and Esc, Confirm, and the key handler. The indicator's colour is the state: every guard
/// reads it, and other windows read it too.
class EditProtocol : public QObject
{
    Q_OBJECT
public:
    static const QColor kBrowse; ///< red
    static const QColor kEdit;   ///< green

    struct Parts
    {
        widgets::Shape* indicator = nullptr;
        data::RecordSet* records = nullptr;
        widgets::DBText* keyLabel = nullptr;
        QWidget* entry = nullptr;    ///< focused by Add and Edit
        QWidget* grid = nullptr;     ///< focused by Cancel, Esc and Confirm
        QLineEdit* search = nullptr; ///< F3 target; null when the window has no search bar
        data::Connection* connection = nullptr;
    };

    EditProtocol(const Parts& parts, const ProtocolSteps& steps, QObject* parent = nullptr);

    /// Initial values of a new row, set right after the append.
    std::function<void()> initialValues;
    /// The window's steps before posting; false stops Confirm (nothing is posted).
    std::function<bool()> beforePost;
    /// The window's cancel routine (`c_`/`C_`); by default cancelRoutine().
    std::function<void()> cancel;

    bool isGreen() const;
    void setGreen(bool green);

    void add();
    void edit();
    /// The shared cancel routine: cancel the pending change, indicator red.
    void cancelRoutine();
    /// Cancel control and Esc: the window's cancel routine, then the focus to the grid.
    void cancelControl();
    void confirm();
    /// The window's cancel routine, only in the edit state (the cancelling events).
    void cancelIfEditing();
    /// A filter run: reopens the main record set with `statement`, or with the statement in force
    /// when there is none. Reopening drops a pending row, so the cancel routine runs first and the
    /// indicator tells the truth.
    void rerun(const std::optional<QString>& statement);

    /// The key handler. Never consumes the key.
    void keyDown(QKeyEvent* event);
    /// Routes a control's key-down signal to the key handler.
    template <typename C>
    void routeKeys(C* control)
    {
        connect(control, &C::keyDown, this, &EditProtocol::keyDown);
    }

private:
    void runCancel();
    void focus(QWidget* w);

    Parts m;
    ProtocolSteps m_steps;
};

} // namespace tarn::framework

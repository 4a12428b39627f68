#pragma once

#include <QObject>

class QWidget;

namespace tarn::framework {

/// Tells the user moving the focus into or out of one control from the focus only passing through.
///
/// A click on something that takes no focus (a flat button, a label, a tab, the window's frame or a
/// blank part of the form) gives the focus to the MDI child window, which hands it straight back to
/// the control that had it. Qt reports that as the control losing and regaining the focus; the user
/// moved nothing, so neither counts. Neither do a popup opening, another application becoming
/// active, nor a tab hiding the page the control is on and showing it again. Tab, a click into
/// another control, and the focus leaving the window do count.
class FocusMoves : public QObject
{
    Q_OBJECT
public:
    /// Starts watching `control`; the watcher lives as long as the control.
    static FocusMoves* watch(QWidget* control);

signals:
    /// The focus moved into the control from elsewhere.
    void entered();
    /// The focus moved from the control to another control, or out of its window.
    void left();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusMoves(QWidget* control);
    void settleBounce();
    bool isHiddenInItsWindow() const;
    void enter();
    void leave();

    QWidget* m_control;
    bool m_inside = false;    ///< the user's focus is in the control
    bool m_bouncing = false;  ///< the focus went to a container that is expected to hand it back
    bool m_hiddenAway = false; ///< the focus went because the control was hidden (its page changed)
};

} // namespace tarn::framework

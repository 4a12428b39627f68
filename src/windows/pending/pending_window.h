#pragma once

#include <QMdiSubWindow>

namespace tarn::windows {

/// An empty child window with a register's caption, standing in until that register's window is built.
class PendingWindow : public QMdiSubWindow
{
    Q_OBJECT
public:
    PendingWindow(const QString& caption, QWidget* parent = nullptr);
};

} // namespace tarn::windows

#pragma once

#include <QLabel>
#include <QToolButton>

namespace tarn::framework {

/// A flat button that never takes the focus, so clicking it leaves the focus where the user was.
class SpeedButton : public QToolButton
{
    Q_OBJECT
public:
    explicit SpeedButton(QWidget* parent = nullptr);
};

/// A clickable text with a sunken border, used as an action control.
class StaticText : public QLabel
{
    Q_OBJECT
public:
    explicit StaticText(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace tarn::framework

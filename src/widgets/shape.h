#pragma once

#include <QColor>
#include <QWidget>

namespace tarn::widgets {

/// A filled circle. Record windows keep their state in its fill colour (red browse, green edit), and
/// other windows read that colour, so the colour is the state and not a picture of it.
class Shape : public QWidget
{
    Q_OBJECT
public:
    explicit Shape(QWidget* parent = nullptr);

    void setBrushColor(const QColor& color);
    QColor brushColor() const;
    void setPenColor(const QColor& color);
    QColor penColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_brush = Qt::white;
    QColor m_pen = Qt::black;
};

} // namespace tarn::widgets

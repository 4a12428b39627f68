#pragma once

#include <QWidget>

namespace tarn::reports {

struct PreparedPage;

/// Shows one prepared page on a grey desk at a zoom factor (1.0: the paper's real size on screen).
class PageView : public QWidget
{
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    void setPage(const PreparedPage* page);
    void setZoom(qreal zoom);
    qreal zoom() const { return m_zoom; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal devicePerUnit() const;
    QRect paperRect() const;

    const PreparedPage* m_page = nullptr;
    qreal m_zoom = 1.0;
};

} // namespace tarn::reports

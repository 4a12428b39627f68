#pragma once

#include "field_link.h"

#include <QComboBox>

namespace tarn::widgets {

/// What the data-bound drop-downs share: the field link, the refusal of any change of choice unless
/// the record set is adding or editing a row, and the key, focus and click signals.
class BoundComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit BoundComboBox(QWidget* parent = nullptr);

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const;
    void setDataField(const QString& field);
    QString dataField() const;

    /// A list that never changes the field, whatever the record set's state.
    void setDataReadOnly(bool readOnly);
    bool isDataReadOnly() const;

    void showPopup() override;

signals:
    /// Sent before the list handles the key; the receiver does not consume it.
    void keyDown(QKeyEvent* event);
    void entered();
    void exited();
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    FieldLink& link();
    const FieldLink& link() const;
    bool canWrite() const;
    /// Shows the field again (FieldLink::refresh()).
    void refresh();
    /// Puts the field's value into the list and its edit.
    virtual void showValue() = 0;
    /// Call after setEditable(): the edit must refuse typing in the browse state and report clicks.
    void adoptLineEdit();
    bool isRefreshing() const;

private:
    /// Shows the field (and whether typing is allowed); runs showValue() with changes muted.
    void showField();

    FieldLink m_link;
    bool m_refreshing = false;
    QValidator* m_wholeNumbers = nullptr;
};

} // namespace tarn::widgets

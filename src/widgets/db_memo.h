#pragma once

#include "field_link.h"

#include <QPlainTextEdit>

namespace tarn::widgets {

/// A multi-line plain-text edit bound to a field; typing is refused unless the record set is adding
/// or editing a row, and then every change is written into the field (FieldLink).
class DBMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const;
    void setDataField(const QString& field);
    QString dataField() const;

    void setDataReadOnly(bool readOnly);
    bool isDataReadOnly() const;

signals:
    /// Sent before the memo handles the key; the receiver does not consume it.
    void keyDown(QKeyEvent* event);
    void entered();
    void exited();
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool canWrite() const;
    void refresh();
    void onTextChanged();

    FieldLink m_link;
    bool m_refreshing = false;
};

} // namespace tarn::widgets

#pragma once

#include "field_link.h"

#include <QLineEdit>

namespace tarn::widgets {

/// A one-line edit bound to a field. Typing is refused unless the record set is adding or editing a
/// row; then every change is written into the field (an empty text in a date or number field is Null).
class DBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const;
    void setDataField(const QString& field);
    QString dataField() const;

    /// An edit that never takes typing, whatever the record set's state.
    void setDataReadOnly(bool readOnly);
    bool isDataReadOnly() const;

signals:
    /// Sent before the edit handles the key; the receiver does not consume it.
    void keyDown(QKeyEvent* event);
    void entered();
    void exited();
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    FieldLink& link();
    const FieldLink& link() const;
    bool canWrite() const;
    /// Shows the field again (and whether typing is allowed).
    void refresh();
    /// The field as this edit shows it.
    virtual QString fieldDisplay() const;
    /// Writes typed text; true when written. `finished`: the user left the edit or pressed Enter.
    virtual bool commitText(const QString& text, bool finished);

private:
    void onTextEdited(const QString& text);
    void onEditingFinished();

    FieldLink m_link;
    bool m_dataReadOnly = false;
    bool m_pending = false; ///< typed text not yet a valid value, so not written
};

} // namespace tarn::widgets

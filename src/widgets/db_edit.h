#pragma once

#include "field_link.h"

#include <QLineEdit>

namespace tarn::widgets {

/// A one-line edit bound to a field. Typing is refused unless the record set is adding or editing a
/// row; then every change that is a value of the field is written into it (an empty text in a date or
/// number field is Null). Text that is not (yet) a value waits in the edit, without an error box, until
/// the row is written: then it is written or its error stops the post (RecordSet::updateRecord).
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
    /// Writes text as the field's value. While `typing`, text that is not yet a value of the field is
    /// not written and false is returned; otherwise such text throws DataError naming the field.
    virtual bool writeField(const QString& text, bool typing);
    /// Text the user typed or picked: written now if it is a value, else kept for the row's writing.
    void typed(const QString& text);

private:
    void onTextEdited(const QString& text);
    void writePending();
    void fitValidator();

    FieldLink m_link;
    bool m_dataReadOnly = false;
    bool m_pending = false; ///< typed text not yet written: not a value of the field
    QValidator* m_wholeNumbers = nullptr;
};

} // namespace tarn::widgets

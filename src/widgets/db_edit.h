#pragma once

#include "field_link.h"

#include <QLineEdit>

namespace tarn::widgets {

/// A one-line edit bound to a field. Typing is refused unless the record set is adding or editing a
/// row; then every change that is a value of the field is written into it (an empty text in a date or
/// number field is Null); text that is not a value yet waits as FieldLink describes.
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
    /// The field as this edit shows it.
    virtual QString fieldDisplay() const;
    /// The value of text shown in the edit; none while it is not (yet) a value of the field.
    virtual std::optional<QVariant> valueOfText(const QString& text) const;
    /// Writes text as the field's value; text that is not a value throws DataError naming the field.
    virtual void writeField(const QString& text);
    /// Text the user typed or picked.
    void typed(const QString& text);

private:
    /// Shows the field again (and whether typing is allowed).
    void refresh();
    void onTextEdited(const QString& text);
    void fitValidator();

    FieldLink m_link;
    QValidator* m_wholeNumbers = nullptr;
};

} // namespace tarn::widgets

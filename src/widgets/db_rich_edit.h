#pragma once

#include "field_link.h"

#include <QTextEdit>

namespace tarn::widgets {

/// A rich-text edit whose field holds RTF markup (plain text is shown as it stands). Typing is
/// refused unless the record set is adding or editing a row. The field is written as RTF once, when
/// the row is written (RecordSet::updateRecord), and only if the text or its formatting was changed:
/// a description that was only looked at keeps the markup it was stored with, byte for byte, even
/// what this editor cannot show. Enter makes a new line; Ctrl+B, Ctrl+I and Ctrl+U toggle bold,
/// italic and underline.
class DBRichEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit DBRichEdit(QWidget* parent = nullptr);

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const;
    void setDataField(const QString& field);
    QString dataField() const;

    /// An editor that only shows its field, whatever the record set's state.
    void setDataReadOnly(bool readOnly);
    bool isDataReadOnly() const;

    /// Sets the field to Null, which empties the editor. Throws DataError unless the record set is
    /// adding or editing a row.
    void clearField();

signals:
    /// Sent before the editor handles the key; the receiver does not consume it.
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
    void showField(bool always);
    void onTextChanged();
    void writePending();
    bool toggleFormat(int key);

    FieldLink m_link;
    QString m_shown; ///< the stored value the document was last filled from or written to
    bool m_shownNull = true;
    bool m_refreshing = false;
};

} // namespace tarn::widgets

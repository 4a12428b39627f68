/*
 * Passes typed text and chosen items to the field through link().typedText() and shows the field
 * again through showValue(). Text changes that arrive while isRefreshing() holds are dropped, so
 * showing a value does not write it back. When writing is refused, both handlers call refresh() to
 * put the field's value back.
 */
#include "db_combo_box.h"

#include <QLineEdit>

namespace tarn::widgets {

DBComboBox::DBComboBox(QWidget* parent) : BoundComboBox(parent)
{
    setFixedList(false);
    connect(this, &QComboBox::activated, this, &DBComboBox::onActivated);
    link().setPendingWriter([this] { link().writeText(currentText()); });
}

void DBComboBox::setFixedList(bool fixed)
{
    // Asking for the mode already in force stops here, so the same line edit is not connected to
    // onTextChanged() twice.
    if (isEditable() == !fixed && (fixed || lineEdit()))
        return;
    setEditable(!fixed);
    if (!fixed) {
        // Typed text must stay the user's: Enter adds no item, and the field gets what the edit shows.
        setInsertPolicy(QComboBox::NoInsert);
        adoptLineEdit();
        connect(lineEdit(), &QLineEdit::textChanged, this, &DBComboBox::onTextChanged);
    }
    refresh();
}

bool DBComboBox::isFixedList() const
{
    return !isEditable();
}

void DBComboBox::showValue()
{
    const QString text = link().text();
    // Text that matches no item gives -1. The index is set before the edit's text because
    // setCurrentIndex() changes that text too.
    const int index = findText(text, Qt::MatchExactly);
    if (currentIndex() != index)
        setCurrentIndex(index);
    if (isEditable() && currentText() != text)
        setEditText(text);
}

void DBComboBox::onTextChanged(const QString& text)
{
    if (isRefreshing())
        return;
    if (!canWrite()) {
        refresh();
        return;
    }
    link().typedText(text);
}

void DBComboBox::onActivated(int index)
{
    if (!canWrite()) {
        refresh();
        return;
    }
    link().typedText(isFixedList() ? itemText(index) : currentText());
}

} // namespace tarn::widgets

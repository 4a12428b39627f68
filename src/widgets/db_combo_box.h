#pragma once

#include "bound_combo_box.h"

namespace tarn::widgets {

/// A drop-down bound to a text field: its items are suggestions and any typed text is accepted and
/// written as it stands (in a number field, once it is a number; until then it waits as FieldLink
/// describes). In the fixed-list mode only the items can be chosen; a value that is not
/// among them shows as an empty choice.
class DBComboBox : public BoundComboBox
{
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);

    void setFixedList(bool fixed);
    bool isFixedList() const;

protected:
    void showValue() override;

private:
    void onTextChanged(const QString& text);
    void onActivated(int index);
};

} // namespace tarn::widgets

#pragma once

class QComboBox;
class QKeyEvent;

namespace tarn::widgets {

/// True when the key would change a drop-down's choice or open its list: arrows, paging, F4 and
/// Alt+Down, and in a list without an edit also Home, End, Space and type-ahead letters.
bool keyChangesChoice(const QComboBox& box, const QKeyEvent& event);

} // namespace tarn::widgets

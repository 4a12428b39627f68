#pragma once

#include "data_source.h"
#include "edit_protocol.h"
#include "record_set.h"
#include "record_window.h"

#include <memory>

class QKeyEvent;

namespace tarn::widgets {
class DBComboBox;
class DBEdit;
class DBGrid;
class DBRichEdit;
class DBText;
class Shape;
} // namespace tarn::widgets

namespace tarn::framework {
class FilterComboBox;
class StaticText;
} // namespace tarn::framework

namespace tarn::windows {

/// The Dictionaries window "Słowniki": the entries of one group of `Slowniki` at a time, with the
/// rule that a name is not repeated within its group.
class DictionariesWindow : public framework::RecordWindow
{
    Q_OBJECT
public:
    explicit DictionariesWindow(QWidget* parent = nullptr);
    ~DictionariesWindow() override;

    /// The entries of the chosen group.
    data::RecordSet& entries() { return m_entries; }

protected:
    void firstShow() override;
    void closing() override;

private:
    void add();
    void edit();
    void cancel();
    void confirm();
    /// Re-reads the entries of the group the group list shows.
    void applyFilter();
    /// The group list's drop-down closed: the group's entries, then the grid.
    void groupChosen();
    /// The window's cancel routine (grid click and entry, Cofnij, Esc, a taken name).
    void cancelEditing();
    void keyDown(QKeyEvent* event);
    /// The duplicate-name check before a post: false, with a message, when another entry of the
    /// group has the name typed.
    bool nameIsFree();

    data::RecordSet m_entries;
    data::RecordSet m_nameCheck; ///< walked by the duplicate-name check
    data::DataSource m_entriesSource;

    framework::FilterComboBox* m_group = nullptr;
    widgets::DBGrid* m_entriesGrid = nullptr;
    widgets::DBEdit* m_groupEdit = nullptr;
    widgets::DBEdit* m_name = nullptr;
    widgets::DBRichEdit* m_formattedName = nullptr;
    widgets::DBComboBox* m_active = nullptr;
    widgets::DBEdit* m_shortDescription = nullptr;
    widgets::DBText* m_key = nullptr;
    widgets::Shape* m_indicator = nullptr;
    framework::StaticText* m_addButton = nullptr;
    framework::StaticText* m_editButton = nullptr;
    framework::StaticText* m_cancelButton = nullptr;
    framework::StaticText* m_confirmButton = nullptr;

    std::unique_ptr<framework::EditProtocol> m_protocol;
};

} // namespace tarn::windows

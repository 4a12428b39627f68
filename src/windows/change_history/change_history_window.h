#pragma once

#include "data_source.h"
#include "record_set.h"
#include "record_window.h"

#include <optional>

namespace tarn::widgets {
class DBGrid;
}

namespace tarn::framework {
class DatePicker;
class SearchEdit;
class SpeedButton;
} // namespace tarn::framework

namespace tarn::windows {

/// "Historia zmian": who added, changed or deleted rows, and when, newest first; read-only. For one
/// row, or for all rows with a period and a login to narrow them by.
class ChangeHistoryWindow : public framework::RecordWindow
{
    Q_OBJECT
public:
    struct Row
    {
        QString table;
        qint64 key = 0;
    };
    /// The history of one row, or of every row when none is given.
    explicit ChangeHistoryWindow(std::optional<Row> row, QWidget* parent = nullptr);
    ~ChangeHistoryWindow() override;

    /// Opens the window in the program's window area and shows it.
    static ChangeHistoryWindow* open(std::optional<Row> row);

    /// The history entries shown, newest first.
    data::RecordSet& entries() { return m_entries; }

    /// The statement for the period and login the filter controls hold.
    void applyFilter();

protected:
    void firstShow() override;
    void closing() override;

private:
    QString statement() const;

    std::optional<Row> m_row;
    data::RecordSet m_entries;
    data::DataSource m_entriesSource;

    widgets::DBGrid* m_historyGrid = nullptr;
    // Only in the history of every row.
    framework::DatePicker* m_periodFrom = nullptr;
    framework::DatePicker* m_periodTo = nullptr;
    framework::SearchEdit* m_login = nullptr;
    framework::SpeedButton* m_showButton = nullptr;
};

} // namespace tarn::windows

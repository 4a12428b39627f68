#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace tarn::widgets {
class DBText;
}

namespace tarn::framework {

class DatePicker;
class FilterComboBox;
class SearchEdit;
class EditProtocol;

/// The events of a window's filter bar: the period pickers and their current-month button, the
/// search-by list, the search text and its clear button. The window supplies its period routine
/// (`data_`) and its filter run; the bar decides when they run.
class FilterBar : public QObject
{
    Q_OBJECT
public:
    enum class SearchKeys {
        OnEnter,  ///< Task register, Clients: the search text runs the filter on Enter
        EveryKey, ///< Offers: every change of the text runs the filter with the text after the key
    };

    struct Parts
    {
        DatePicker* from = nullptr; ///< null in a bar without a period
        DatePicker* to = nullptr;
        QAbstractButton* currentMonth = nullptr;
        FilterComboBox* searchBy = nullptr;
        SearchEdit* search = nullptr;
        QAbstractButton* clearSearch = nullptr;
        QWidget* grid = nullptr;
        widgets::DBText* keyLabel = nullptr;
    };

    FilterBar(const Parts& parts, EditProtocol& protocol, SearchKeys keys, QObject* parent = nullptr);

    /// The window's period routine (`data_`); not needed without a period.
    std::function<void()> periodTexts;
    /// The window's filter run.
    std::function<void()> filterRun;

    /// The current-month action: the pickers show the session's start month, then the period texts
    /// and the filter run. Neither tests nor changes the edit state.
    void currentMonthAction();
    /// The same without the filter run, for a window that opens its own statement right after.
    void showCurrentMonth();
    /// The clear-search action.
    void clearSearchAction();

private:
    void fromChanged();
    void toChanged();
    void searchByChanged();
    void searchKeyDown(QKeyEvent* event);
    void focusGrid();

    Parts m;
    EditProtocol& m_protocol;
    SearchKeys m_keys;
};

} // namespace tarn::framework

#pragma once

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace tarn::framework {

/// A day picker of the filter bar. `userChanged` comes only from the user: dates set by the program
/// through setDateQuietly() do not run the bar's change handling.
class DatePicker : public QDateEdit
{
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);
    void setDateQuietly(const QDate& date);

signals:
    void userChanged();
};

/// A drop-down of the filter bar with the events its handlers need: the user entering and leaving
/// it, click, the list closing, and keys released.
class FilterComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit FilterComboBox(QWidget* parent = nullptr);
    void hidePopup() override;
    /// Lets the user type any text into the list.
    void makeEditable();
    /// Selects an item without running the change handling, as a program setting does.
    void setCurrentIndexQuietly(int index);

signals:
    /// The user moved the focus into the list, or out of it.
    void entered();
    void exited();
    void clicked();
    void closedUp();
    void keyUp(QKeyEvent* event);
    /// The user changed the text: typed it or chose an item.
    void userChanged();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_quiet = false;
};

/// The search text of the filter bar.
class SearchEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit SearchEdit(QWidget* parent = nullptr);

signals:
    /// Sent before the edit handles the key.
    void keyDown(QKeyEvent* event);
    /// The user moved the focus into the edit.
    void entered();
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace tarn::framework

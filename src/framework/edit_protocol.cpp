/*
 * Drives a record window between browsing and editing, with the indicator's brush colour as the
 * one store of that state. Add and Edit turn it green and put the record set into insert or edit
 * mode; Confirm posts and may re-read the rows; the cancel routine drops the change and turns it
 * red. After construction the colour must change through setGreen(), which also locks or frees the
 * grid's row.
 */
#include "edit_protocol.h"

#include "connection.h"
#include "db_grid.h"
#include "db_text.h"
#include "guard.h"
#include "record_set.h"
#include "shape.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace tarn::framework {

const QColor EditProtocol::kBrowse = QColor(255, 0, 0);
const QColor EditProtocol::kEdit = QColor(0, 128, 0);

EditProtocol::EditProtocol(const Parts& parts, const ProtocolSteps& steps, QObject* parent)
    : QObject(parent), m(parts), m_steps(steps)
{
    m.indicator->setBrushColor(kBrowse);
    // A pending row can end without the protocol: a re-run or a deletion drops it, a failed step
    // leaves it posted. The indicator then tells what the record set really holds.
    connect(m.records, &data::RecordSet::stateChanged, this, [this](data::RecordSetState state) {
        if (state != data::RecordSetState::Edit && state != data::RecordSetState::Insert && isGreen())
            setGreen(false);
    });
}

// Compares exact colours, so a brush of another green, such as (0, 255, 0), counts as browsing.
bool EditProtocol::isGreen() const
{
    return m.indicator->brushColor() == kEdit;
}

void EditProtocol::setGreen(bool green)
{
    m.indicator->setBrushColor(green ? kEdit : kBrowse);
    // A move in the grid would post or drop the pending row behind the window's own Confirm and
    // Cancel (and in the Realisation window leave the record pending under another task).
    if (auto* grid = qobject_cast<widgets::DBGrid*>(m.grid))
        grid->setRowLocked(green);
}

void EditProtocol::focus(QWidget* w)
{
    if (w)
        w->setFocus(Qt::OtherFocusReason);
}

void EditProtocol::add()
{
    if (isGreen())
        return;
    // The order matters when the focus leaves FilterBar's search-by list, whose exit handler runs
    // the filter unless the indicator is green. Green first suppresses that run; focus first lets
    // it happen before the row is appended.
    switch (m_steps.add) {
    case ProtocolSteps::Add::FocusGreenAppend:
        focus(m.entry);
        setGreen(true);
        break;
    case ProtocolSteps::Add::GreenFocusAppend:
        setGreen(true);
        focus(m.entry);
        break;
    case ProtocolSteps::Add::GreenAppend:
        setGreen(true);
        break;
    }
    m.records->append();
    if (initialValues)
        initialValues();
}

void EditProtocol::edit()
{
    if (isGreen() || m.keyLabel->text().isEmpty())
        return;
    setGreen(true);
    if (m_steps.edit == ProtocolSteps::Edit::GreenFocusEdit) {
        focus(m.entry);
        m.records->edit();
    } else {
        m.records->edit();
        focus(m.entry);
    }
}

void EditProtocol::cancelRoutine()
{
    m.records->cancel();
    setGreen(false);
}

void EditProtocol::runCancel()
{
    if (cancel)
        cancel();
    else
        cancelRoutine();
}

// Does not test for green, so Esc runs the cancel routine while browsing too; cancelIfEditing() is
// the guarded form.
void EditProtocol::cancelControl()
{
    runCancel();
    focus(m.grid);
}

void EditProtocol::cancelIfEditing()
{
    if (isGreen())
        runCancel();
}

void EditProtocol::rerun(const std::optional<QString>& statement)
{
    cancelIfEditing();
    m.records->close();
    // Only an absent statement keeps the text in force; an empty string that is present is still
    // set.
    if (statement)
        m.records->setCommandText(*statement);
    m.records->open();
}

void EditProtocol::confirm()
{
    if (!isGreen())
        return;
    // On false this returns without posting, turning the indicator red or moving the focus.
    if (beforePost && !beforePost())
        return;
    m.records->post();
    if (m_steps.applyBatch)
        m.records->updateBatch();
    if (m_steps.refresh != ProtocolSteps::Refresh::None) {
        // Read before the close and restored by position: row number 5 comes back as row number 5,
        // even if the new read puts another record there.
        const int row = m.records->recNo();
        if (!m_steps.redAfterRefresh)
            setGreen(false);
        m.records->close();
        if (m_steps.refresh == ProtocolSteps::Refresh::Reconnect) {
            m.connection->setConnected(false);
            m.connection->setConnected(true);
        }
        m.records->open();
        m.records->setRecNo(row);
    }
    // Covers the paths that skipped the earlier call: no refresh, or redAfterRefresh.
    setGreen(false);
    focus(m.grid);
}

void EditProtocol::keyDown(QKeyEvent* event)
{
    // Shift, Ctrl and Alt combinations belong to the control (paste, copy, menus).
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return;
    session::guard([&] {
        switch (event->key()) {
        case Qt::Key_F3:
            if (m.search && !isGreen())
                focus(m.search);
            break;
        case Qt::Key_Insert:
            add();
            break;
        case Qt::Key_Escape:
            cancelControl();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (isGreen())
                confirm();
            else
                edit();
            break;
        default:
            break;
        }
    });
}

} // namespace tarn::framework

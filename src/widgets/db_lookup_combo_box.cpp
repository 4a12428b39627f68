/*
 * Mirrors the rows of a list source as combo items and links the chosen item's key to this
 * control's field. Item i is made from row i of the list, and both showValue() and onActivated()
 * rely on that match to turn an item index into a record number. rebuild() refills the items when
 * the list reports a change, then refresh() selects the item for the field's key. showValue() also
 * moves the list's record set through locateList().
 */
#include "db_lookup_combo_box.h"

#include "field_text.h"
#include "guard.h"

namespace tarn::widgets {

using data::DataSource;

namespace {

// The text comparison lets a number 5 match a key stored as "5". Null matches nothing, not even
// another Null, so an empty field selects no item.
bool sameKey(const QVariant& a, const QVariant& b)
{
    return !a.isNull() && !b.isNull() && (a == b || a.toString() == b.toString());
}

} // namespace

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : BoundComboBox(parent)
{
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::onActivated);
}

void DBLookupComboBox::setListSource(DataSource* source)
{
    // Just the connections made here are cut, leaving others between the two objects alone.
    for (const auto& c : std::as_const(m_listLinks))
        disconnect(c);
    m_listLinks.clear();
    m_listSource = source;
    if (source) {
        m_listLinks << connect(source, &DataSource::dataSetChanged, this, &DBLookupComboBox::rebuild)
                    << connect(source, &DataSource::rowsChanged, this, &DBLookupComboBox::rebuild)
                    << connect(source, &DataSource::rowChanged, this, &DBLookupComboBox::rebuild);
    }
    rebuild();
}

DataSource* DBLookupComboBox::listSource() const
{
    return m_listSource;
}

void DBLookupComboBox::setKeyField(const QString& field)
{
    m_keyField = field;
    rebuild();
}

QString DBLookupComboBox::keyField() const
{
    return m_keyField;
}

void DBLookupComboBox::setListField(const QString& field)
{
    m_listField = field;
    rebuild();
}

QString DBLookupComboBox::listField() const
{
    return m_listField;
}

// A missing field name or inactive list leaves the combo empty. Signals are blocked while filling,
// and the inner block ends before refresh() so that they work again by then.
void DBLookupComboBox::rebuild()
{
    {
        // Items are read by position, so filling the list never moves the list's record set.
        const QSignalBlocker quiet(this);
        clear();
        const auto* rs = m_listSource ? m_listSource->dataSet() : nullptr;
        if (rs && rs->isActive()) {
            const int keyIndex = rs->fieldIndex(m_keyField);
            const int listIndex = rs->fieldIndex(m_listField);
            if (keyIndex >= 0 && listIndex >= 0) {
                const auto kind = rs->fieldKind(listIndex);
                for (int row = 0, n = rs->recordCount(); row < n; ++row)
                    addItem(gridText(rs->valueAt(row, listIndex), kind), rs->valueAt(row, keyIndex));
            }
        }
    }
    refresh();
}

int DBLookupComboBox::indexOfKey(const QVariant& key) const
{
    for (int i = 0; i < count(); ++i)
        if (sameKey(itemData(i), key))
            return i;
    return -1;
}

void DBLookupComboBox::showValue()
{
    const QVariant key = link().value();
    // Among items with the same key, keep the one shown, else the list's current row.
    int index = currentIndex();
    // If key 7 is on rows 1 and 4, an item 4 already shown stays. Otherwise row 4 is taken when
    // the list stands on it, and failing that indexOfKey() finds row 1, the first match.
    if (index < 0 || !sameKey(itemData(index), key)) {
        const auto* rs = m_listSource ? m_listSource->dataSet() : nullptr;
        const int listRow = rs && rs->isActive() ? rs->recNo() - 1 : -1;
        index = listRow >= 0 && listRow < count() && sameKey(itemData(listRow), key) ? listRow : indexOfKey(key);
    }
    if (currentIndex() != index)
        setCurrentIndex(index);
    locateList(key);
}

void DBLookupComboBox::locateList(const QVariant& key)
{
    auto* rs = m_listSource ? m_listSource->dataSet() : nullptr;
    if (key.isNull() || !rs || !rs->isActive() || rs->fieldIndex(m_keyField) < 0)
        return;
    // Locating may throw, and this runs while a value is being shown, so the error is handled
    // here.
    session::guard([&] {
        // Staying put keeps the row the user chose among rows with the same key.
        if (!sameKey(rs->fieldValue(m_keyField), key))
            rs->locate(m_keyField, key);
    });
}

void DBLookupComboBox::onActivated(int index)
{
    if (!canWrite() || index < 0) {
        refresh();
        return;
    }
    auto* rs = m_listSource ? m_listSource->dataSet() : nullptr;
    bool written = false;
    session::guard([&] {
        // The list moves before the key is written, so when the field is shown again locateList()
        // finds a matching key and stays on the chosen row among duplicates. Item 2 is record 3.
        // If the move throws, nothing is written.
        if (rs && rs->isActive())
            rs->setRecNo(index + 1);
        link().write(itemData(index));
        written = true;
    });
    // After a failure the combo still shows the user's choice, so the field's value is put back.
    if (!written)
        refresh();
}

} // namespace tarn::widgets

#pragma once

#include "bound_combo_box.h"

#include <QPointer>

namespace tarn::widgets {

/// A drop-down whose items are the rows of another data source (ListSource): it shows ListField and
/// writes KeyField into its own field. It keeps the list's record set on the row whose key equals the
/// field whenever the row or the field changes (and moves nothing for a Null field); choosing an item
/// moves the list's record set to exactly that row, so a repeated name still means the row chosen.
class DBLookupComboBox : public BoundComboBox
{
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);

    void setListSource(data::DataSource* source);
    data::DataSource* listSource() const;
    void setKeyField(const QString& field);
    QString keyField() const;
    void setListField(const QString& field);
    QString listField() const;

protected:
    void showValue() override;

private:
    void rebuild();
    void onActivated(int index);
    int indexOfKey(const QVariant& key) const;
    void locateList(const QVariant& key);

    QPointer<data::DataSource> m_listSource;
    QString m_keyField;
    QString m_listField;
    QList<QMetaObject::Connection> m_listLinks;
};

} // namespace tarn::widgets

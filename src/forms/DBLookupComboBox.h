#pragma once

#include "db/DataSource.h"
#include "ui/Control.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>
#include <vector>

// A drop-down list of the rows of a query: it shows the list field of each row and stands
// for the row's key field. Choosing an entry makes its row the query's current row. The
// list is read again whenever the query opens or closes; the entry shown when it closed is
// shown again, and its row made current, when it opens. Form resources name the kind
// "DBLookupComboBox" ({"listSource": "DS_...", "keyField": "...", "listField": "..."}).
class TDBLookupComboBox : public talix::ui::Control<QComboBox> {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);

    void setListSource(talix::db::DataSource* source);
    talix::db::DataSource* listSource() const { return m_source; }
    QString keyField;
    QString listField;

    // The key of the entry shown; null when none is.
    QVariant keyValue() const;
    // Shows the entry of that key and makes its row current; shows nothing (the query
    // stays where it is) when no row has that key.
    void setKeyValue(const QVariant& key);
    // The keys of the entries, in list order.
    const std::vector<QVariant>& keys() const { return m_keys; }

private:
    void reload();
    void moveQueryTo(int index);

    QPointer<talix::db::DataSource> m_source;
    std::vector<QVariant> m_keys;
    // The key shown when the query closed: its entry comes back when the query reopens,
    // so a query closed under the list (a new connection) never changes the row it stands for.
    QVariant m_heldKey;
    bool m_reloading = false;
};

#pragma once

#include "Component.h"
#include "UiExport.h"

#include <QObject>
#include <QPointer>

namespace talix::db {
class DataSource;
class Query;
} // namespace talix::db

namespace talix::ui {

// The events of a query of a form resource (the engine's Query has none of its own):
// AfterOpen and AfterClose, raised with the query as sender. Lives as a
// child of the query; asComponent(query) finds it.
class TALIXUI_EXPORT QueryEvents : public QObject, public Component {
    Q_OBJECT
public:
    explicit QueryEvents(talix::db::Query* query);

    NotifyEvent AfterOpen;
    NotifyEvent AfterClose;

private:
    QPointer<talix::db::Query> m_query;
    talix::db::DataSource* m_source;
    bool m_wasActive = false;
};

// The events of a query, created on first use.
TALIXUI_EXPORT QueryEvents* queryEvents(talix::db::Query* query);

} // namespace talix::ui

#pragma once

#include "DbExport.h"
#include "Engine.h"

#include <QObject>
#include <QStringList>
#include <functional>

namespace talix::db {

class Query;

// A named database component. Queries find it by its name (the alias, e.g. "Data_Base",
// compared ignoring case) among the live Database objects of the process.
//
// It works either through a connection it opened by itself from its parameter list
// (then afterConnect runs), or through a host connection attached by handle (then it
// neither connects nor runs afterConnect; closing only lets go of the handle).
class TALIXDB_EXPORT Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override; // closes its datasets and its own connection

    QString databaseName() const;
    void setDatabaseName(const QString& name);
    static Database* find(const QString& name); // null when no live Database has that name

    // Ordered "name=value" lines. Can be changed only while disconnected (DatabaseError otherwise).
    QStringList params() const;
    void setParams(const QStringList& lines);
    QString paramValue(const QString& name) const; // first entry of that name (ignoring case), "" when absent

    bool connected() const; // own connection open or a handle attached
    void open();            // connects by itself when not connected; runs afterConnect
    void close();           // closes the datasets and the own connection, or detaches the handle
    void closeDataSets();   // closes every active query bound to this database

    // The attached host handle, else the handle of the connection it opened by itself;
    // 0 while disconnected. A host may hand this value to another component.
    ConnectionHandle handle() const;
    // Attach a host connection; 0 detaches (no effect when nothing is attached). Refused
    // with DatabaseError for an unknown or closed handle, or while connected by itself.
    // Does not run afterConnect. Closes the queries bound to this database when the
    // connection changes.
    void setHandle(ConnectionHandle handle);

    // Runs before the component connects by itself, with the component as argument; it may
    // change the parameters. A throwing handler fails open() before anything is opened.
    std::function<void(Database&)> beforeConnect;

    // Runs after the component connected by itself, with the component as argument. A
    // throwing handler fails open() and leaves the component disconnected.
    std::function<void(Database&)> afterConnect;

    // The connection in use; connects by itself when needed. For Query and the engine.
    Connection& connection();
    void registerQuery(Query* query);
    void unregisterQuery(Query* query);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace talix::db

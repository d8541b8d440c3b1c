#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace talix::host {

class HostSession;

// Keeps an eye on the host's connection to the ERP's server: notices when it is gone, logs on
// again by itself as soon as the server answers (or when the person asks) and has the module
// synchronised on the new connection. Looks every few seconds without a round trip to the
// server: a loss shows once a statement met it or the driver saw the socket fail.
class ConnectionWatch : public QObject {
    Q_OBJECT
public:
    explicit ConnectionWatch(HostSession& session, QObject* parent = nullptr);

    // One look; when the connection is gone, one quiet try to log on again.
    void check();
    // The person's request to log on again now; throws with the reason when it fails.
    void reconnectNow();
    bool lost() const { return m_lost; }
    // Why the last try failed ("" before a try).
    QString lastFailure() const { return m_lastFailure; }

signals:
    void changed(); // lost, back, or a try failed

private:
    void tryReconnect(int logonSeconds);

    HostSession& m_session;
    QTimer m_timer;
    bool m_lost = false;
    bool m_busy = false; // a try runs (DBSync may open a message box whose loop ticks again)
    QString m_lastFailure;
};

} // namespace talix::host

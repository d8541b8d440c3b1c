#include "ConnectionWatch.h"

#include "HostSession.h"

namespace talix::host {

namespace {

// Often enough that a restarted server is back before the person's next click; each look is
// free (no round trip).
constexpr int kLookEveryMs = 3000;
// A try nobody asked for must not hold the window up long when the network is silent.
constexpr int kQuietLogonSeconds = 3;

} // namespace

ConnectionWatch::ConnectionWatch(HostSession& session, QObject* parent)
    : QObject(parent)
    , m_session(session)
{
    m_timer.setInterval(kLookEveryMs);
    connect(&m_timer, &QTimer::timeout, this, &ConnectionWatch::check);
    m_timer.start();
}

void ConnectionWatch::check()
{
    if (m_busy || !m_session.loggedOn())
        return;
    if (!m_lost && !m_session.connectionLost())
        return;
    if (!m_lost) {
        m_lost = true;
        emit changed();
    }
    try {
        tryReconnect(kQuietLogonSeconds);
    } catch (const std::exception&) {
        // Said in lastFailure(); the next look tries again.
    }
}

void ConnectionWatch::reconnectNow()
{
    if (m_busy)
        return;
    tryReconnect(0);
}

void ConnectionWatch::tryReconnect(int logonSeconds)
{
    m_busy = true;
    try {
        m_session.reconnect(logonSeconds);
    } catch (const std::exception& e) {
        m_busy = false;
        m_lastFailure = QString::fromUtf8(e.what());
        emit changed();
        throw;
    }
    m_busy = false;
    m_lost = false;
    m_lastFailure.clear();
    emit changed();
}

} // namespace talix::host

// A host whose server went away logs on again and hands the module the new connection, so
// that the person goes on without restarting the host.
#include "HostSession.h"

#include "db/Database.h"

namespace talix::host {

bool HostSession::connectionLost() const
{
    return m_handle != 0 && db::engine::isOpen(m_handle) && db::engine::connection(m_handle)->isLost();
}

void HostSession::reconnect(int logonSeconds)
{
    QStringList params = m_connectionParams;
    // The first of two entries of a name counts: this one comes before the deployment's.
    if (logonSeconds > 0)
        params.prepend(QStringLiteral("LOGON TIMEOUT=%1").arg(logonSeconds));
    const db::ConnectionHandle fresh = db::engine::openConnection(params);
    const db::ConnectionHandle old = m_handle;
    m_database->close();
    m_database->setHandle(fresh);
    m_handle = fresh;
    try {
        setUpSession();
        // The module still holds the old handle: DBSync is what lets go of it.
        if (m_dbSync && !m_exited && m_language != 0)
            synchronise(m_language, m_syncCompany);
    } catch (...) {
        m_database->close();
        m_database->setHandle(old);
        m_handle = old;
        db::engine::closeConnection(fresh);
        throw;
    }
    if (old != 0 && db::engine::isOpen(old))
        db::engine::closeConnection(old);
}

} // namespace talix::host

// Rows of the session-private tables outlive their connection on disk; on Oracle a global
// temporary table's rows go with their session. Here a session's id says which process
// owns it (its process id and start time), so the next logon anywhere removes the rows of
// every session whose process is gone, or whose connection in this process has closed.
// One machine's processes share an ERP folder (its files are private to one account).
#include "Routines_p.h"

#include <QFile>

#include <bitset>
#include <mutex>
#include <type_traits>
#include <unistd.h>

SQLITE_EXTENSION_INIT3

namespace talix::erp::server {

namespace {

constexpr int kCounterBits = 16;
constexpr int kStartBits = 24;
constexpr int kPidBits = 22;
static_assert(kCounterBits + kStartBits + kPidBits < 63);

// Nothing here needs destroying: a connection may close (and its session end) while the
// process exits and this library's other objects are gone already.
struct Registry {
    std::mutex mutex;
    std::bitset<1 << kCounterBits> open; // by counter: the sessions of this process still open
    std::uint64_t counter = 0;
};
static_assert(std::is_trivially_destructible_v<std::bitset<1 << kCounterBits>>);

Registry g_registry;

Registry& registry()
{
    return g_registry;
}

// The start time of a process in clock ticks since boot (field 22 of /proc/PID/stat);
// -1 when there is no such process.
long long processStart(long long pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name, in parentheses, may hold blanks and parentheses of its own.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // After the name: state is field 3, so the start time (field 22) is the 20th here.
    bool ok = false;
    const long long start = fields.size() > 19 ? fields[19].toLongLong(&ok) : -1;
    return ok ? start : -1;
}

long long low(long long value, int bits)
{
    return value & ((1LL << bits) - 1);
}

bool alive(std::int64_t id)
{
    const long long pid = id >> (kCounterBits + kStartBits);
    const long long start = low(id >> kCounterBits, kStartBits);
    if (pid == low(::getpid(), kPidBits)) {
        Registry& r = registry();
        const std::lock_guard lock(r.mutex);
        return start == low(processStart(::getpid()), kStartBits) && r.open.test(size_t(low(id, kCounterBits)));
    }
    const long long actual = processStart(pid);
    return actual >= 0 && low(actual, kStartBits) == start;
}

} // namespace

std::int64_t newSessionId()
{
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    const long long pid = ::getpid();
    const long long start = processStart(pid);
    std::int64_t id = 0;
    // A counter still in use is skipped; with every one in use the last is shared, and its
    // rows stay until both sessions are gone.
    for (int tries = 0; tries < (1 << kCounterBits); ++tries) {
        id = (low(pid, kPidBits) << (kCounterBits + kStartBits)) | (low(start, kStartBits) << kCounterBits)
             | low(std::int64_t(++r.counter), kCounterBits);
        if (id > 0 && !r.open.test(size_t(low(id, kCounterBits))))
            break;
    }
    r.open.set(size_t(low(id, kCounterBits)));
    return id;
}

Session::~Session()
{
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    if (id > 0)
        r.open.reset(size_t(low(id, kCounterBits)));
}

void removeEndedSessions(sqlite3* db)
{
    static constexpr const char* kTables[] = {"talix.talix_session_dados",
                                              "talix_fis.inconsistencia_contabilizacao_sessao"};
    for (const char* table : kTables) {
        QList<std::int64_t> ended;
        {
            const QByteArray sql = QByteArray("SELECT DISTINCT SESSAO FROM ") + table;
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
                sqlite3_finalize(stmt);
                continue; // an ERP without the table: nothing to remove
            }
            while (sqlite3_step(stmt) == SQLITE_ROW)
                if (const std::int64_t id = sqlite3_column_int64(stmt, 0); !alive(id))
                    ended.append(id);
            sqlite3_finalize(stmt);
        }
        const QByteArray sql = QByteArray("DELETE FROM ") + table + " WHERE SESSAO = ?1";
        for (const std::int64_t id : std::as_const(ended)) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
                sqlite3_bind_int64(stmt, 1, id);
                // A read-only folder or a busy file keeps the rows for a later logon.
                sqlite3_step(stmt);
            }
            sqlite3_finalize(stmt);
        }
    }
}

} // namespace talix::erp::server

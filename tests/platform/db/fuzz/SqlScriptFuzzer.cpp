// libFuzzer target for the SQL console's statement splitter: any script, any line endings,
// with a small statement limit so the limit's own path is reached. Statements come back
// trimmed and never blank, each within the limit, and never more of them than "/" lines + 1.
//
//   cmake --build build/fuzz --target sql_script_fuzzer
//   build/fuzz/bin/sql_script_fuzzer -max_total_time=60 tests/platform/db/fuzz/corpus
#include "ScriptReader.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    constexpr qsizetype kLimit = 512;
    const QByteArray script(reinterpret_cast<const char*>(data), qsizetype(size));
    talix::erp::StatementSplitter splitter(kLimit);
    int statements = 0;
    int slashLines = 0;
    try {
        const auto check = [&](const std::optional<QString>& statement) {
            if (!statement)
                return;
            ++statements;
            if (statement->isEmpty() || statement->trimmed() != *statement || statement->toUtf8().size() > kLimit * 3)
                std::abort();
        };
        for (const QByteArray& line : script.split('\n')) {
            slashLines += line.trimmed() == "/" ? 1 : 0;
            check(splitter.addLine(line));
        }
        check(splitter.finish());
    } catch (const talix::erp::ScriptError&) {
        return 0; // a statement over the limit: refused, as the console refuses it
    }
    if (statements > slashLines + 1)
        std::abort();
    return 0;
}

// libFuzzer target for the report's number and date format strings (a layout's display
// formats, "#,0.00;(#,0.00)", "dd/mm/yyyy hh:nn"), which come from form resources and may be
// written by anyone who edits one: any format with any value ends in a text, never a crash
// or a hang.
//
//   cmake --build build/fuzz --target format_string_fuzzer
//   build/fuzz/bin/format_string_fuzzer -max_total_time=60 -max_len=200 tests/platform/db/fuzz/corpus-formats
#include "text/DateTimeFormat.h"
#include "text/NumberFormat.h"

#include <QDateTime>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    // The first eight bytes choose the value, the rest is the format.
    double value = 0;
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    const QString format = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const double v : {value, 0.0, -1234567.891, 1e300, -0.0, std::numeric_limits<double>::quiet_NaN()})
        (void)talix::text::formatFloat(format, v);
    (void)talix::text::strToFloat(format);
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58, 999));
    (void)talix::text::formatDateTime(format, when);
    (void)talix::text::formatDateTime(format, QDateTime());
    if (std::isfinite(value) && std::fabs(value) < 1e6)
        (void)talix::text::formatDateTime(format, when.addSecs(qint64(value)));
    return 0;
}

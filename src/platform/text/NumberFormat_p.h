#pragma once

#include "TextExport.h"

#include <QString>
#include <QStringView>
#include <optional>

// Internals of number formatting that tests and benchmarks hold against each other.
namespace talix::text::detail {

// formatFloat through the general decimal rounding alone, never through the shortcut.
TALIXTEXT_EXPORT QString formatFloatExact(QStringView format, double value);

// magnitude * 10^decimals rounded half away from zero the way the shortest decimal form of
// magnitude rounds, decided from one binary product: 2.675 at 2 decimals gives 268.
// nullopt when that product cannot decide it (too large, too many decimals, or too close
// to a half); callers then take the general decimal rounding. magnitude must be >= 0.
TALIXTEXT_EXPORT std::optional<quint64> roundedScaled(double magnitude, int decimals);

} // namespace talix::text::detail

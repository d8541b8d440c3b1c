#pragma once

#include "TextExport.h"

#include <QString>
#include <QStringView>

// The general path of number formatting, for tests that hold the shortcuts to it.
namespace talix::text::detail {

// formatFloat through the general decimal rounding alone, never through the shortcut.
TALIXTEXT_EXPORT QString formatFloatExact(QStringView format, double value);

} // namespace talix::text::detail

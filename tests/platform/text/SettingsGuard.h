#pragma once

#include "text/FormatSettings.h"

// Sets the process-wide separators for one test and puts the previous settings back.
class SettingsGuard {
public:
    SettingsGuard(QChar decimal, QChar thousand)
        : m_saved(talix::text::formatSettings())
    {
        talix::text::formatSettings().decimalSeparator = decimal;
        talix::text::formatSettings().thousandSeparator = thousand;
    }
    ~SettingsGuard() { talix::text::formatSettings() = m_saved; }
    SettingsGuard(const SettingsGuard&) = delete;
    SettingsGuard& operator=(const SettingsGuard&) = delete;

private:
    talix::text::FormatSettings m_saved;
};

#pragma once

#include <QLoggingCategory>

// Programmer misuse of the engine (reading a closed query, moving back in a one-way
// query, ...) is logged here before the error is thrown.
Q_DECLARE_LOGGING_CATEGORY(lcTalixDb)

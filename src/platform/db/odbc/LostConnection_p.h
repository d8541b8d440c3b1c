#pragma once

#include <QString>

namespace talix::db::odbc {

struct Diagnostic;
struct Handle;

// Whether the connection is gone: a failure on it said so, or the driver knows it dead.
bool connectionLost(const Handle& handle);
// The text of a failure: the driver's, led by a sentence that says the connection is lost when
// the failure shows it (and then marks the handle lost).
QString failureText(const Handle& handle, const Diagnostic& diagnostic);
// The error of a statement prepared on a connection that is gone; nothing is sent.
[[noreturn]] void throwConnectionLost(const Handle& handle);

} // namespace talix::db::odbc

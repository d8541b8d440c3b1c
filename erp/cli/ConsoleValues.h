#pragma once

#include <QString>

namespace talix::db {
class Field;
}

namespace talix::erp {

// A field's value as the console prints it: one line (tabs as blanks, line breaks as
// "\n"), BLOBs as "<BLOB n bytes>", null as nothing, whole numbers with all their digits.
QString consoleText(db::Field& field);

} // namespace talix::erp

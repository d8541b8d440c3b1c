#pragma once

#include <QString>

namespace talix::db {
class Field;
}

namespace talix::erp {

struct ClientFormats;

// A field's value as the console prints it: as Oracle's client writes it (clientText), on
// one line (tabs as blanks, line breaks as "\n"), BLOBs as "<BLOB n bytes>", null as
// nothing, whole numbers beyond a double's digits with all their digits.
QString consoleText(db::Field& field, const ClientFormats& formats);

} // namespace talix::erp

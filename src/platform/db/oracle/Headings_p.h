#pragma once

#include "RoutineNames_p.h"
#include "TokenCursor_p.h"

#include <QHash>
#include <QString>

#include <utility>

namespace talix::db::oracle::detail {

// Oracle names a selected expression without an alias after its text, in capitals and
// without blanks (TO_CHAR(SYSDATE,'DD/MM/YYYY')); the target would name it after the text it
// was rewritten into. Such items get their Oracle name as an alias.
class Headings {
public:
    Headings(const TokenCursor& cursor, RoutineNames& routines)
        : c_(cursor)
        , routines_(routines)
    {
    }

    // Select-list items of the query in [b, e) that need an alias to carry Oracle's name.
    void mark(int b, int e);
    // After the token at `written`, in a level starting at levelStart: the alias of the item
    // that ends there, once.
    void append(int levelStart, int written, QString& out)
    {
        if (!pending_.isEmpty() && written >= 0)
            appendPending(levelStart, written, out);
    }

private:
    void markItem(int b, int e);
    void appendPending(int levelStart, int written, QString& out);

    const TokenCursor& c_;
    RoutineNames& routines_;
    // By an item's last token: its first token and the " AS \"NAME\"" to write after it.
    QHash<int, std::pair<int, QString>> pending_;
};

} // namespace talix::db::oracle::detail

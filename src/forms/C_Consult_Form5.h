#pragma once

#include "C_Form5.h"

namespace talix::ui {
class DBGridColumn;
}

// A list window: "&Localizar", "&Detalhes", "&Imprime", "&Gráfico" on the tool bar and the
// column-title sort of its data grids.
class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);

    // Takes the focus away from every control, so an edit in progress is finished (and
    // runs its exit handling) before the descendant's own work. Descendants call it first.
    Q_INVOKABLE void B_LocalizaClick(QObject* sender);
    // Re-sorts the grid's query by the clicked column: bind it to a grid's OnTitleClick.
    Q_INVOKABLE void CliqueTitulo(QObject* sender, talix::ui::DBGridColumn* column);
};

// Rewrites a query text so that it ends with an ORDER BY on fieldName: the old sort clause
// (from the last "/* Clausula ORDER BY */" line after the first line) is dropped, or a
// "/* Clausula WHERE */" line is added when there is none; then the marker and
// ORDER BY "fieldName" (quotes doubled) follow.
QStringList sortedByField(const QStringList& sql, const QString& fieldName);

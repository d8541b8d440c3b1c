#include "Routines_p.h"

#include <QDateTime>

SQLITE_EXTENSION_INIT3

namespace talix::erp::server {

namespace {

// A DATE parameter given a text, as Oracle converts it: a date (its stored form) as it is;
// a text read with the session's NLS_DATE_FORMAT, through the engine's TO_DATE when the
// connection has it; a day in the stored form alone ("2024-03-12", as this ERP's clients
// write days) as that day at midnight. Stored as text, a date must be in the stored form, or
// it sorts apart from the same day stored as a date. Anything else is Oracle's ORA-01861.
QString dateArg(sqlite3* db, const QString& text)
{
    const QString stored = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    if (QDateTime::fromString(text, stored).isValid())
        return text;
    if (functionExists(db, "ora_to_date")) {
        try {
            Stmt read(db, "SELECT ora_to_date(?1)");
            read.bind(1, text);
            if (read.step() && !read.isNull(0))
                return read.text(0);
        } catch (const std::exception&) {
            // not in the session's format: the stored form's day may still be it
        }
    }
    if (const QDate day = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd")); day.isValid())
        return day.startOfDay().toString(stored);
    throw OraError(
        QStringLiteral("ORA-01861: literal does not match format string ('%1' is no date)").arg(text.left(40)));
}

} // namespace

// TALIX_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA(empresa, data, chave, especie, documento, descricao):
// what an accounting routine calls for every problem it finds. The rows wait in the
// session until grava_inconsistencia writes them (package state: a rollback keeps them).
void registraInconsistencia(sqlite3_context* ctx, Session& s, int, sqlite3_value** argv)
{
    PendingInconsistency row;
    row.codigoEmpresa = numberArg(argv[0]);
    const QString data = textArg(argv[1]);
    row.data =
        data.isEmpty() ? serverNow(sqlite3_context_db_handle(ctx)) : dateArg(sqlite3_context_db_handle(ctx), data);
    row.chave = numberArg(argv[2]);
    row.especie = textArg(argv[3]);
    row.documento = textArg(argv[4]);
    row.descricaoErro = textArg(argv[5]).left(4000);
    s.pending.push_back(std::move(row));
    sqlite3_result_null(ctx);
}

void gravaInconsistencia(sqlite3_context* ctx, Session& s, int, sqlite3_value**)
{
    sqlite3* db = sqlite3_context_db_handle(ctx);
    for (const PendingInconsistency& row : s.pending) {
        Stmt insert(db, "INSERT INTO talix_fis.inconsistencia_contabilizacao_sessao "
                        "(SESSAO, CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        insert.bind(1, qint64(s.id))
            .bind(2, row.codigoEmpresa)
            .bind(3, row.data)
            .bind(4, row.chave)
            .bind(5, row.especie.isEmpty() ? QVariant() : QVariant(row.especie))
            .bind(6, row.documento.isEmpty() ? QVariant() : QVariant(row.documento))
            .bind(7, row.descricaoErro.isEmpty() ? QVariant() : QVariant(row.descricaoErro));
        insert.step();
    }
    s.pending.clear();
    sqlite3_result_null(ctx);
}

void zeraInconsistencia(sqlite3_context* ctx, Session& s, int, sqlite3_value**)
{
    s.pending.clear();
    sqlite3_result_null(ctx);
}

// TALIX_FIS.PKG_CONTABILIZACAO.CONTABILIZA_INVOICE(id_invoice): the on-line accounting of an
// export invoice. Every product line needs the product's revenue account; each product
// without one is an inconsistency, and any inconsistency fails the accounting with the
// CTB_ONLINE marker that tells the client to show the inconsistency report.
void contabilizaInvoice(sqlite3_context* ctx, Session& s, int, sqlite3_value** argv)
{
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const QVariant id = numberArg(argv[0]);

    Stmt invoice(db, "SELECT CODIGO_EMPRESA_FATURAMENTO, DATA_EMISSAO, NUMERO_INVOICE "
                     "FROM talix_ven.invoice WHERE ID_INVOICE = ?1");
    invoice.bind(1, id);
    if (!invoice.step())
        throw OraError(QStringLiteral("ORA-20001: Invoice %1 não encontrada.").arg(id.toString()));
    const QVariant empresa = invoice.value(0);
    const QString data = invoice.isNull(1) ? serverNow(db) : invoice.text(1);
    const QString numero = invoice.text(2);

    Stmt missing(db, "SELECT p.CODIGO_PRODUTO, p.DESCRICAO FROM talix_ven.container c "
                     "JOIN talix_ven.container_produto cp ON cp.ID_CONTAINER = c.ID_CONTAINER "
                     "JOIN talix_ven.produto p ON p.SEQUENCIAL_PRODUTO = cp.SEQUENCIAL_PRODUTO "
                     "WHERE c.ID_INVOICE = ?1 AND p.CONTA_CONTABIL IS NULL "
                     "GROUP BY p.SEQUENCIAL_PRODUTO ORDER BY p.CODIGO_PRODUTO");
    missing.bind(1, id);
    int found = 0;
    while (missing.step()) {
        ++found;
        PendingInconsistency row;
        row.codigoEmpresa = empresa;
        row.data = data;
        row.chave = id;
        row.especie = QStringLiteral("INVOICE EXPORTAÇÃO");
        row.documento = numero;
        row.descricaoErro =
            QStringLiteral("Produto %1 - %2: conta contábil de receita de exportação não cadastrada. "
                           "A contabilização on-line da invoice %3 da empresa %4 não pôde gerar o lançamento "
                           "de receita bruta de vendas ao exterior nem o de variação cambial. Cadastre a conta "
                           "contábil no cadastro de produtos (aba Contabilização, campo Conta de Receita) e "
                           "processe a invoice novamente pela rotina de contabilização on-line.")
                .arg(missing.text(0), missing.text(1), numero, empresa.toString());
        s.pending.push_back(std::move(row));
    }
    if (found > 0)
        throw OraError(QStringLiteral("ORA-20999: CTB_ONLINE - Contabilização on-line com %1 inconsistência(s) "
                                      "na invoice %2.")
                           .arg(found)
                           .arg(numero));
    sqlite3_result_null(ctx);
}

} // namespace talix::erp::server

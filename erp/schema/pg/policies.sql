-- Who sees which company, kept by the server: a statement of the application's role reads
-- only rows of the companies TALIX.USUARIO_EMPRESA grants to the session's login, whatever
-- its text (the window's filter TALIX.PERMISSAO_EMPRESA shows the same companies). The rows
-- of an invoice (containers, their products, the exchange contracts) follow the invoice; an
-- invoice belongs to the company that bills it and to the company of its sales order.
-- The owner of the tables (and its SECURITY DEFINER routines) is not bound by the policies:
-- those routines check the companies themselves. Run by a superuser, after routines.sql.

-- Under row-level security the server evaluates a condition of a statement before a table's
-- policy only with a LEAKPROOF operator: the keys of every join here are numbers, and
-- without an index on them the report of a 20,000-line invoice took 2.8 s instead of 80 ms.
-- Comparing two numbers for equality tells nothing but its result. The setting belongs to
-- this database's catalogue alone.
ALTER FUNCTION pg_catalog.numeric_eq(numeric, numeric) LEAKPROOF;

ALTER TABLE talix_fis.empresa ENABLE ROW LEVEL SECURITY;
CREATE POLICY empresa_do_usuario ON talix_fis.empresa FOR SELECT
    USING (codigo_empresa = ANY ((SELECT talix.empresas_permitidas())::numeric[]));

ALTER TABLE talix_ven.ordem_venda ENABLE ROW LEVEL SECURITY;
CREATE POLICY ordem_venda_do_usuario ON talix_ven.ordem_venda FOR SELECT
    USING (codigo_empresa = ANY ((SELECT talix.empresas_permitidas())::numeric[]));

ALTER TABLE talix_ven.invoice ENABLE ROW LEVEL SECURITY;
CREATE POLICY invoice_do_usuario ON talix_ven.invoice FOR SELECT
    USING (codigo_empresa_faturamento = ANY ((SELECT talix.empresas_permitidas())::numeric[])
           OR EXISTS (SELECT 1 FROM talix_ven.ordem_venda o WHERE o.id_ordem_venda = invoice.id_ordem_venda));

ALTER TABLE talix_ven.container ENABLE ROW LEVEL SECURITY;
CREATE POLICY container_do_usuario ON talix_ven.container FOR SELECT
    USING (EXISTS (SELECT 1 FROM talix_ven.invoice i WHERE i.id_invoice = container.id_invoice));

ALTER TABLE talix_ven.container_produto ENABLE ROW LEVEL SECURITY;
CREATE POLICY container_produto_do_usuario ON talix_ven.container_produto FOR SELECT
    USING (EXISTS (SELECT 1 FROM talix_ven.container c WHERE c.id_container = container_produto.id_container));

ALTER TABLE talix_fin.movimento_contrato_cambio ENABLE ROW LEVEL SECURITY;
CREATE POLICY movimento_contrato_cambio_do_usuario ON talix_fin.movimento_contrato_cambio FOR SELECT
    USING (EXISTS (SELECT 1 FROM talix_ven.invoice i WHERE i.id_invoice = movimento_contrato_cambio.id_invoice));

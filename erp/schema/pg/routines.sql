-- The ERP's server routines on PostgreSQL. Dotted Oracle names are functions in public,
-- lower-cased with "__" for the dots, as the dialect adapter calls them
-- (TALIX.PKG_TALIX.GET_EMPRESA is public.talix__pkg_talix__get_empresa). Routines that read
-- the ERP's tables run with their owner's rights, as Oracle's definer-rights packages do;
-- every one of them pins its search path.

-- Which login role is which ERP user, and which server role stands for an Oracle role: the
-- server's role names carry a per-database prefix, the ERP's names do not.
CREATE TABLE talix.usuario_login (
    usuario  varchar(30) NOT NULL PRIMARY KEY REFERENCES talix.usuario (usuario),
    login    varchar(63) NOT NULL UNIQUE
);

CREATE TABLE talix.papel_servidor (
    papel           varchar(30) NOT NULL PRIMARY KEY REFERENCES talix.papel (papel),
    papel_servidor  varchar(63) NOT NULL UNIQUE
);

-- USER: the ERP user of the session's login role.
CREATE OR REPLACE FUNCTION public.ora_user() RETURNS text
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT coalesce((SELECT l.usuario FROM talix.usuario_login l WHERE l.login = session_user),
                    upper(session_user))
$$;

-- SYSDATE: the server's clock moved by talix.server_clock, to the second.
CREATE OR REPLACE FUNCTION public.ora_sysdate() RETURNS timestamp(0) without time zone
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT date_trunc('second', clock_timestamp()::timestamp
                      + make_interval(secs => coalesce((SELECT c.offset_segundos FROM talix.server_clock c LIMIT 1), 0)))
$$;

-- TALIX.PKG_TALIX.SET_EMPRESA / GET_EMPRESA: the session's current company, null until set.
CREATE FUNCTION public.talix__pkg_talix__set_empresa(empresa numeric) RETURNS void
    LANGUAGE sql VOLATILE
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT talix.estado_grava('empresa', to_jsonb(empresa))
$$;

CREATE FUNCTION public.talix__pkg_talix__set_empresa(empresa text) RETURNS void
    LANGUAGE plpgsql VOLATILE
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    valor numeric;
BEGIN
    IF empresa IS NOT NULL THEN
        BEGIN
            valor := trim(empresa)::numeric;
        EXCEPTION WHEN invalid_text_representation THEN
            RAISE EXCEPTION 'ORA-06502: PL/SQL: numeric or value error: character to number conversion error'
                USING ERRCODE = '22P02';
        END;
    END IF;
    PERFORM talix.estado_grava('empresa', to_jsonb(valor));
END
$$;

CREATE FUNCTION public.talix__pkg_talix__get_empresa() RETURNS numeric
    LANGUAGE sql VOLATILE
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT (talix.estado_le('empresa') #>> '{}')::numeric
$$;

-- TALIX.PERMISSAO_EMPRESA(code): 1 when the session's user may see the company.
CREATE FUNCTION public.talix__permissao_empresa(codigo numeric) RETURNS integer
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT CASE WHEN EXISTS (SELECT 1
                               FROM talix.usuario_empresa e
                               JOIN talix.usuario_login l ON l.usuario = e.usuario
                              WHERE l.login = session_user AND e.codigo_empresa = codigo)
                THEN 1 ELSE 0 END
$$;

-- TALIX.SET_NLS_PARAMETERS: the server's NLS settings into the session (and into the
-- Oracle runtime's formats, as ALTER SESSION would); TALIX.GET_NLS_PARAMETER reads them back.
CREATE FUNCTION public.talix__set_nls_parameters() RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    nls jsonb;
    par record;
BEGIN
    SELECT coalesce(jsonb_object_agg(upper(n.parametro), n.valor), '{}'::jsonb) INTO nls FROM talix.nls_parametro n;
    PERFORM talix.estado_grava('nls', nls);
    IF to_regprocedure('public.ora_set_nls(text,text)') IS NOT NULL THEN
        FOR par IN SELECT key, value FROM jsonb_each_text(nls) LOOP
            PERFORM public.ora_set_nls(par.key, par.value);
        END LOOP;
    END IF;
END
$$;

CREATE FUNCTION public.talix__get_nls_parameter(nome text) RETURNS text
    LANGUAGE sql VOLATILE
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT talix.estado_le('nls') ->> upper(nome)
$$;

-- TALIX.SESSION_ROLE_ENABLED(role): 1 when SET ROLE enabled the role in this session. The
-- session's role is its setting "role" (current_user is the owner's in here), so a session
-- without the role reads no table to answer.
CREATE FUNCTION public.talix__session_role_enabled(nome_papel text) RETURNS integer
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM talix.papel_servidor s
                              WHERE s.papel = upper(trim(nome_papel))
                                AND s.papel_servidor = pg_catalog.current_setting('role'))
                THEN 1 ELSE 0 END
$$;

-- The companies the session's login may see (TALIX.USUARIO_EMPRESA): what the row-level
-- security of the company tables compares with. The login is session_user: after SET ROLE
-- current_user is the application's role, the same for every user.
CREATE FUNCTION talix.empresas_permitidas() RETURNS numeric[]
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT coalesce(array_agg(e.codigo_empresa), '{}')
      FROM talix.usuario_empresa e
      JOIN talix.usuario_login l ON l.usuario = e.usuario
     WHERE l.login = session_user
$$;

-- talix.pkg_erro.mensagem_erro(text): the user's text for a technical message. The first
-- pattern (lowest PRIORIDADE) that matches, letter case ignored, gives it; "{detalhe}"
-- stands for an application error's own text, up to the end of its line.
CREATE FUNCTION public.talix__pkg_erro__mensagem_erro(tecnica text) RETURNS text
    LANGUAGE plpgsql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    texto text;
    detalhe text;
    inicio integer;
BEGIN
    IF tecnica IS NULL OR tecnica = '' THEN
        RETURN NULL;
    END IF;
    SELECT m.mensagem INTO texto
      FROM talix.mensagem_erro m
     WHERE lower(tecnica) LIKE lower(m.padrao) ESCAPE ''
     ORDER BY m.prioridade, m.padrao
     LIMIT 1;
    IF texto IS NULL THEN
        RETURN 'Erro ao executar a operação no banco de dados.';
    END IF;
    IF position('{detalhe}' IN texto) > 0 THEN
        detalhe := tecnica;
        inicio := (SELECT position(x[1] IN tecnica) + length(x[1]) FROM regexp_match(tecnica, 'ORA-20\d{3}: ?') x);
        IF inicio IS NOT NULL THEN
            detalhe := substr(tecnica, inicio);
        END IF;
        -- The server's message is one line: Oracle's error stack ("ORA-06512: at line 1") or
        -- the ODBC driver's own words (";" and "Error while executing the query") follow it.
        IF position(E'\n' IN detalhe) > 0 THEN
            detalhe := rtrim(left(detalhe, position(E'\n' IN detalhe) - 1), E'; \t\r');
        END IF;
        texto := replace(texto, '{detalhe}', btrim(detalhe, E' \t\n\r'));
    END IF;
    RETURN texto;
END
$$;

-- TALIX_FIS.PKG_INCONSISTENCIA_CONTABIL: inconsistencies an accounting routine found wait in
-- the session (package state: a failed statement or a rollback keeps them) until
-- GRAVA_INCONSISTENCIA writes them to INCONSISTENCIA_CONTABILIZACAO.
CREATE FUNCTION public.talix_fis__pkg_inconsistencia_contabil__registra(
        empresa numeric, data text, chave numeric, especie text, documento text, descricao text)
    RETURNS void
    LANGUAGE sql VOLATILE
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT talix.estado_grava('pendentes',
        coalesce(talix.estado_le('pendentes'), '[]'::jsonb)
        || jsonb_build_array(jsonb_build_object(
               'codigo_empresa', empresa,
               'data', coalesce(nullif(data, ''), to_char(public.ora_sysdate(), 'YYYY-MM-DD HH24:MI:SS')),
               'chave', chave,
               'especie', nullif(especie, ''),
               'documento', nullif(documento, ''),
               'descricao_erro', nullif(left(descricao, 4000), ''))))
$$;

CREATE FUNCTION public.talix_fis__pkg_inconsistencia_contabil__registra(
        empresa numeric, data timestamp, chave numeric, especie text, documento text, descricao text)
    RETURNS void
    LANGUAGE sql VOLATILE
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT public.talix_fis__pkg_inconsistencia_contabil__registra(
        empresa, to_char(data, 'YYYY-MM-DD HH24:MI:SS'), chave, especie, documento, descricao)
$$;

-- With its owner's rights: the session's users may read and delete the written rows, not write any.
CREATE FUNCTION public.talix_fis__pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    INSERT INTO talix_fis.inconsistencia_contabilizacao
        (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT (p ->> 'codigo_empresa')::numeric, (p ->> 'data')::timestamp(0), (p ->> 'chave')::numeric,
           p ->> 'especie', p ->> 'documento', p ->> 'descricao_erro'
      FROM jsonb_array_elements(coalesce(talix.estado_le('pendentes'), '[]'::jsonb)) p;
    PERFORM talix.estado_grava('pendentes', NULL);
END
$$;

CREATE FUNCTION public.talix_fis__pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void
    LANGUAGE sql VOLATILE
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT talix.estado_grava('pendentes', NULL)
$$;

-- TALIX_FIS.PKG_CONTABILIZACAO.CONTABILIZA_INVOICE(id): the demo's on-line accounting of an
-- export invoice. Every product line needs the product's revenue account; each product
-- without one is an inconsistency, and any inconsistency fails the accounting with the
-- CTB_ONLINE marker that tells the client to show the inconsistency report. An invoice of
-- companies the session's user may not see is not found, as the tables show it.
CREATE FUNCTION public.talix_fis__pkg_contabilizacao__contabiliza_invoice(id numeric) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    inv record;
    prod record;
    data_lancamento text;
    encontrados integer := 0;
BEGIN
    SELECT i.codigo_empresa_faturamento AS empresa, i.data_emissao, i.numero_invoice AS numero INTO inv
      FROM talix_ven.invoice i
      JOIN talix_ven.ordem_venda o ON o.id_ordem_venda = i.id_ordem_venda
     WHERE i.id_invoice = id
       AND (i.codigo_empresa_faturamento = ANY (talix.empresas_permitidas())
            OR o.codigo_empresa = ANY (talix.empresas_permitidas()));
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-20001: Invoice % não encontrada.', id USING ERRCODE = 'P0001';
    END IF;
    data_lancamento := to_char(coalesce(inv.data_emissao, public.ora_sysdate()), 'YYYY-MM-DD HH24:MI:SS');
    FOR prod IN
        SELECT p.codigo_produto, p.descricao
          FROM talix_ven.container c
          JOIN talix_ven.container_produto cp ON cp.id_container = c.id_container
          JOIN talix_ven.produto p ON p.sequencial_produto = cp.sequencial_produto
         WHERE c.id_invoice = id AND p.conta_contabil IS NULL
         GROUP BY p.sequencial_produto, p.codigo_produto, p.descricao
         ORDER BY p.codigo_produto
    LOOP
        encontrados := encontrados + 1;
        PERFORM public.talix_fis__pkg_inconsistencia_contabil__registra(
            inv.empresa, data_lancamento, id, 'INVOICE EXPORTAÇÃO', inv.numero,
            format('Produto %s - %s: conta contábil de receita de exportação não cadastrada. '
                   'A contabilização on-line da invoice %s da empresa %s não pôde gerar o lançamento '
                   'de receita bruta de vendas ao exterior nem o de variação cambial. Cadastre a conta '
                   'contábil no cadastro de produtos (aba Contabilização, campo Conta de Receita) e '
                   'processe a invoice novamente pela rotina de contabilização on-line.',
                   prod.codigo_produto, prod.descricao, inv.numero, inv.empresa));
    END LOOP;
    IF encontrados > 0 THEN
        RAISE EXCEPTION 'ORA-20999: CTB_ONLINE - Contabilização on-line com % inconsistência(s) na invoice %.',
            encontrados, inv.numero USING ERRCODE = 'P0001';
    END IF;
END
$$;

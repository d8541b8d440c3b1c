-- Password-protected roles on PostgreSQL (SET ROLE ... IDENTIFIED BY).
--
-- PostgreSQL lets a session SET ROLE to any role it is a member of, without a password. So no
-- ERP user is ever a member of the application's role: ora_set_role checks the password
-- against the role's own SCRAM verifier (the server's hash of it, in pg_authid), makes the
-- session's login role a member for the rest of the transaction only and switches to the
-- role. A deferred trigger takes the membership back at commit, so it never becomes visible
-- to another session, not even when someone calls talix.habilita_papel by hand with the
-- right password; the session keeps the role it switched to (PostgreSQL checks membership
-- only when the role is set). This file is run by a superuser:
-- reading pg_authid and granting roles need one. Run after routines.sql.

-- PBKDF2-HMAC-SHA256 and the SCRAM StoredKey, from the server's own functions (sha256).
CREATE FUNCTION talix.scram_stored_key(senha text, sal bytea, iteracoes integer) RETURNS bytea
    LANGUAGE plpgsql IMMUTABLE STRICT
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    chave bytea := convert_to(senha, 'UTF8');
    ipad bytea;
    opad bytea;
    u bytea;
    acumulado bit(256);
    salgada bytea;
    i integer;
BEGIN
    IF length(chave) > 64 THEN
        chave := sha256(chave);
    END IF;
    chave := chave || decode(repeat('00', 64 - length(chave)), 'hex');
    ipad := chave;
    opad := chave;
    FOR i IN 0..63 LOOP
        ipad := set_byte(ipad, i, get_byte(chave, i) # 54);
        opad := set_byte(opad, i, get_byte(chave, i) # 92);
    END LOOP;
    u := sha256(opad || sha256(ipad || sal || '\x00000001'::bytea));
    acumulado := ('x' || encode(u, 'hex'))::bit(256);
    FOR i IN 2..iteracoes LOOP
        u := sha256(opad || sha256(ipad || u));
        acumulado := acumulado # ('x' || encode(u, 'hex'))::bit(256);
    END LOOP;
    SELECT decode(string_agg(lpad(to_hex(substring(acumulado FROM k * 8 + 1 FOR 8)::integer), 2, '0'), ''
                             ORDER BY k), 'hex')
      INTO salgada FROM generate_series(0, 31) k;
    -- ClientKey = HMAC(SaltedPassword, "Client Key"); StoredKey = SHA-256(ClientKey).
    chave := salgada || decode(repeat('00', 32), 'hex');
    ipad := chave;
    opad := chave;
    FOR i IN 0..63 LOOP
        ipad := set_byte(ipad, i, get_byte(chave, i) # 54);
        opad := set_byte(opad, i, get_byte(chave, i) # 92);
    END LOOP;
    RETURN sha256(sha256(opad || sha256(ipad || convert_to('Client Key', 'UTF8'))));
END
$$;

-- True when the password matches a verifier "SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>".
CREATE FUNCTION talix.confere_scram(senha text, verificador text) RETURNS boolean
    LANGUAGE plpgsql IMMUTABLE
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    partes text[];
BEGIN
    partes := regexp_match(verificador, '^SCRAM-SHA-256\$(\d{1,7}):([A-Za-z0-9+/=]+)\$([A-Za-z0-9+/=]+):[A-Za-z0-9+/=]+$');
    IF senha IS NULL OR senha = '' OR partes IS NULL THEN
        RETURN false;
    END IF;
    RETURN talix.scram_stored_key(senha, decode(partes[2], 'base64'), partes[1]::integer)
           = decode(partes[3], 'base64');
END
$$;

-- Memberships granted for one transaction; the deferred trigger revokes them at commit.
CREATE TABLE talix.papel_concedido (
    login           varchar(63) NOT NULL,
    papel_servidor  varchar(63) NOT NULL
);

CREATE FUNCTION talix.recolhe_papel(p_login text, p_papel_servidor text) RETURNS void
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM talix.papel_servidor s WHERE s.papel_servidor = p_papel_servidor)
       AND pg_has_role(p_login, p_papel_servidor, 'MEMBER') THEN
        EXECUTE format('REVOKE %I FROM %I', p_papel_servidor, p_login);
    END IF;
    DELETE FROM talix.papel_concedido c WHERE c.login = p_login AND c.papel_servidor = p_papel_servidor;
END
$$;
REVOKE ALL ON FUNCTION talix.recolhe_papel(text, text) FROM PUBLIC;

CREATE FUNCTION talix.papel_concedido_recolhe() RETURNS trigger
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    PERFORM talix.recolhe_papel(NEW.login, NEW.papel_servidor);
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION talix.papel_concedido_recolhe() FROM PUBLIC;

CREATE CONSTRAINT TRIGGER papel_concedido_recolhe AFTER INSERT ON talix.papel_concedido
    DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION talix.papel_concedido_recolhe();

-- Checks the password of an Oracle role for the session's user and makes the login role a
-- member of the role's server role until the transaction ends. Returns the server role.
-- Errors name the role, never the password; log_min_error_statement keeps the statement
-- (which holds the password) out of the server's log when the check fails.
CREATE FUNCTION talix.habilita_papel(p_papel text, p_senha text) RETURNS text
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
    SET log_min_error_statement = panic
AS $$
DECLARE
    nome text := upper(btrim(coalesce(p_papel, '')));
    servidor text;
    usuario_erp text;
    verificador text;
BEGIN
    SELECT s.papel_servidor INTO servidor FROM talix.papel_servidor s WHERE s.papel = nome;
    IF servidor IS NULL OR NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles r WHERE r.rolname = servidor) THEN
        RAISE EXCEPTION 'ORA-01919: role ''%'' does not exist', nome USING ERRCODE = '42704';
    END IF;
    SELECT l.usuario INTO usuario_erp FROM talix.usuario_login l WHERE l.login = session_user;
    IF usuario_erp IS NULL OR NOT EXISTS (SELECT 1 FROM talix.usuario_papel up
                                           WHERE up.usuario = usuario_erp AND up.papel = nome) THEN
        RAISE EXCEPTION 'ORA-01924: role ''%'' not granted or does not exist', nome USING ERRCODE = '42501';
    END IF;
    SELECT a.rolpassword INTO verificador FROM pg_catalog.pg_authid a WHERE a.rolname = servidor;
    IF NOT coalesce(talix.confere_scram(p_senha, verificador), false) THEN
        RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''%''', nome USING ERRCODE = '28P01';
    END IF;
    IF NOT pg_has_role(session_user, servidor, 'MEMBER') THEN
        EXECUTE format('GRANT %I TO %I', servidor, session_user);
        INSERT INTO talix.papel_concedido (login, papel_servidor) VALUES (session_user, servidor);
    END IF;
    RETURN servidor;
END
$$;

-- SET ROLE name IDENTIFIED BY password, as the dialect adapter writes it. SET ROLE replaces
-- the session's enabled role; a failure leaves the session as it was.
-- No SET clause here: the role set inside a function that has one would end with it.
CREATE FUNCTION public.ora_set_role(papel text, senha text) RETURNS void
    LANGUAGE plpgsql VOLATILE
AS $$
DECLARE
    servidor text;
BEGIN
    servidor := talix.habilita_papel(papel, senha);
    PERFORM pg_catalog.set_config('role', servidor, false);
END
$$;

-- ATIVO = 0 locks a user out of the server, as Oracle's ACCOUNT LOCK does: its login role
-- loses LOGIN, and gets it back with ATIVO = 1 (the engine says "ORA-28000: the account is
-- locked" for the server's refusal). Kept in step whenever a user or its login changes. Only
-- the ERP's own logins are changed: direct members of its login group, never a superuser,
-- never a role that stands for an Oracle role.
CREATE FUNCTION talix.acompanha_ativo() RETURNS trigger
    LANGUAGE plpgsql VOLATILE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    r record;
BEGIN
    FOR r IN SELECT l.login, u.ativo
               FROM talix.usuario_login l
               JOIN talix.usuario u ON u.usuario = l.usuario
               JOIN pg_catalog.pg_roles login ON login.rolname = l.login
              WHERE l.usuario = NEW.usuario
                AND NOT login.rolsuper
                AND EXISTS (SELECT 1 FROM pg_catalog.pg_auth_members m
                              JOIN pg_catalog.pg_roles g ON g.oid = m.roleid
                             WHERE m.member = login.oid AND g.rolname = @SESSION_TEXT@)
                AND NOT EXISTS (SELECT 1 FROM talix.papel_servidor s WHERE s.papel_servidor = l.login)
    LOOP
        EXECUTE format('ALTER ROLE %I %s', r.login, CASE WHEN r.ativo = 0 THEN 'NOLOGIN' ELSE 'LOGIN' END);
    END LOOP;
    RETURN NULL;
END
$$;
REVOKE ALL ON FUNCTION talix.acompanha_ativo() FROM PUBLIC;

CREATE TRIGGER usuario_ativo AFTER INSERT OR UPDATE OF ativo ON talix.usuario
    FOR EACH ROW EXECUTE FUNCTION talix.acompanha_ativo();
CREATE TRIGGER usuario_login_ativo AFTER INSERT OR UPDATE ON talix.usuario_login
    FOR EACH ROW EXECUTE FUNCTION talix.acompanha_ativo();

-- Rights nobody holds until privileges.txt grants them: the server gives every role CONNECT
-- and TEMPORARY on a new database and EXECUTE on every new routine. A login of another
-- database of the server (roles are the server's, not a database's) must not get into the
-- ERP's, and a SECURITY DEFINER routine runs with its owner's rights for whoever calls it.
-- The tables of users, roles and their hashes stay the owner's alone. Run by a superuser,
-- before the grants of privileges.txt.
REVOKE ALL ON DATABASE @DATABASE@ FROM PUBLIC;

DO $$
DECLARE
    r record;
BEGIN
    FOR r IN SELECT p.oid::regprocedure AS routine
               FROM pg_catalog.pg_proc p
               JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
              WHERE p.prosecdef AND n.nspname IN ('public', 'talix', 'talix_fis', 'talix_ven', 'talix_fin')
    LOOP
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', r.routine);
    END LOOP;
END
$$;

REVOKE ALL ON ALL TABLES IN SCHEMA talix, talix_fis, talix_ven, talix_fin FROM PUBLIC;

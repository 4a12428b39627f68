-- The rights of the office's logins on a Tarn store on a PostgreSQL server: reading and writing
-- the rows the program works on, and nothing else. No login in this role can create, alter, drop or
-- empty a table, and none can change the sign-in accounts, which the program only reads.
--
-- Run it once in the store's database, as the database's owner (the one who ran
-- `tarn-store create --server` or `tarn-store copy`), naming the role:
--
--     psql "service=tarn" -v role=tarn_biuro -f tarn-office-role.sql
--
-- The role is made when it does not exist yet. Then give each person a login in it:
--
--     createuser --pwprompt -g tarn_biuro anna

\set ON_ERROR_STOP on

SELECT NOT EXISTS (SELECT FROM pg_roles WHERE rolname = :'role') AS tarn_role_missing \gset
\if :tarn_role_missing
CREATE ROLE :"role" NOLOGIN;
\endif

SELECT current_database() AS tarn_database \gset
GRANT CONNECT ON DATABASE :"tarn_database" TO :"role";
GRANT USAGE ON SCHEMA public TO :"role";
-- Servers before version 15 let everyone create tables in the public schema.
REVOKE CREATE ON SCHEMA public FROM PUBLIC;

-- Accounts are kept with tarn-store by the owner; the program reads them to sign in.
GRANT SELECT ON uprawnienia TO :"role";
GRANT SELECT, INSERT, UPDATE, DELETE ON "Slowniki", klienci, pracownicy, oferty, lista_zadan, realizacje
    TO :"role";

-- The sequences that number new rows' lp.
SELECT format('GRANT USAGE ON SEQUENCE %s TO %I', pg_get_serial_sequence(format('%I', t), 'lp'), :'role')
FROM unnest(ARRAY['Slowniki', 'klienci', 'pracownicy', 'oferty', 'lista_zadan', 'realizacje']) AS t
\gexec

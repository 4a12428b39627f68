-- The rights of the office's logins on a Tarn store on a PostgreSQL server: reading and writing
-- the rows the program works on, and nothing else. No login in this role can create, alter, drop or
-- empty a table, and none can read the password hashes or change the sign-in accounts (a plain or
-- older password is replaced by a new hash at sign-in only through a function that first checks it).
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

-- Accounts are kept with tarn-store by the owner. The program reads who signed in, never the
-- password hashes: those are checked on the server by the sign-in functions, which run with the
-- owner's rights (made by `tarn-store create --server` and `tarn-store copy`).
GRANT SELECT (lp, uzytkownik, nazwisko, imie) ON uprawnienia TO :"role";
GRANT EXECUTE ON FUNCTION tarn_hasla_konta(text), tarn_sprawdz_haslo(bigint, text),
    tarn_zmien_skrot_hasla(bigint, text, text) TO :"role";
GRANT SELECT, INSERT, UPDATE, DELETE ON "Slowniki", klienci, pracownicy, oferty, lista_zadan, realizacje
    TO :"role";
-- The change history is written with each change and read, never altered: who changed what stays.
GRANT SELECT, INSERT ON historia_zmian TO :"role";

-- The sequences that number new rows' lp.
SELECT format('GRANT USAGE ON SEQUENCE %s TO %I', pg_get_serial_sequence(format('%I', t), 'lp'), :'role')
FROM unnest(ARRAY['Slowniki', 'klienci', 'pracownicy', 'oferty', 'lista_zadan', 'realizacje', 'historia_zmian']) AS t
\gexec

-- SQL Server for a new Kegui site: the three databases the client
-- addresses by three-part names (tavo_dbase..t, ACADEMIC..t, REDERE_RO..t).
-- The collation compares as the client expects (case-insensitive, trailing
-- blanks ignored) and sorts Traditional Chinese by stroke count.
-- Run first: sqlcmd -S SERVER -U ADMIN -i 01_databases.sql, then 02 to 05.
CREATE DATABASE tavo_dbase COLLATE Chinese_Taiwan_Stroke_CI_AS;
GO
CREATE DATABASE ACADEMIC COLLATE Chinese_Taiwan_Stroke_CI_AS;
GO
IF DB_ID(N'REDERE_RO') IS NULL
    CREATE DATABASE REDERE_RO COLLATE Chinese_Taiwan_Stroke_CI_AS;
GO

-- SQL Server for a new Kegui site: the academic master database ACADEMIC, with the unique-key procedure
-- Run with sqlcmd -i after 01_databases.sql. Column types accept what the
-- client sends (numbers often arrive quoted, and SQL Server converts them)
-- and return what it reads; `ident` is an IDENTITY the client never writes;
-- create_date and update_date take getdate(). Kept in step with
-- db/schema.sql (the embedded database) by a test that compares the tables
-- and their columns.

USE ACADEMIC;
GO

CREATE TABLE dbo.tbZT_DEPYEAR (
    DEPYR_ID int NOT NULL PRIMARY KEY,
    DEPYR_CODE nvarchar(40) NOT NULL,
    DEP_CODE nvarchar(40) NULL,
    DEP_NAME nvarchar(400) NULL,
    D_TYPE nvarchar(40) NULL,
    DEP_LEVEL int NULL,
    PARENT int NULL,
    YEAR int NOT NULL,
    LOCATION nvarchar(40) NULL,
    AA_FLAG nvarchar(40) NULL,
    S1_CLASS nvarchar(40) NULL,
    DORDER int NULL
);
CREATE UNIQUE INDEX tbZT_DEPYEAR_code ON dbo.tbZT_DEPYEAR (DEPYR_CODE, YEAR);
CREATE INDEX tbZT_DEPYEAR_year ON dbo.tbZT_DEPYEAR (YEAR, DEP_CODE);
CREATE INDEX tbZT_DEPYEAR_parent ON dbo.tbZT_DEPYEAR (PARENT);

CREATE TABLE dbo.tbZT_DEPYEAR_DTYPE (
    d_type nvarchar(40) NOT NULL,
    d_order int NULL
);
CREATE UNIQUE INDEX tbZT_DEPYEAR_DTYPE_key ON dbo.tbZT_DEPYEAR_DTYPE (d_type);

CREATE TABLE dbo.tbZT_depyr_year_trace (
    yeara int NOT NULL,
    depyr_codea nvarchar(40) NOT NULL,
    depyr_codeb nvarchar(40) NOT NULL
);
CREATE UNIQUE INDEX tbZT_depyr_year_trace_key ON dbo.tbZT_depyr_year_trace (yeara, depyr_codea, depyr_codeb);

CREATE TABLE dbo.key_counter (
    key_family int NOT NULL,
    table_code int NOT NULL,
    last_key int NOT NULL,
    PRIMARY KEY (key_family, table_code)
);
GO

-- pGetUniqueKey family, table, count, @key OUTPUT: hands out the next `count`
-- numbers of a key family and table code and returns the first. The counter
-- is written in the caller's transaction, so a batch that rolls back gives
-- its numbers back; HOLDLOCK keeps two first callers of a pair apart.
CREATE PROCEDURE dbo.pGetUniqueKey
    @key_family int,
    @table_code int,
    @count int,
    @key int OUTPUT
AS
BEGIN
    SET NOCOUNT ON;
    DECLARE @last int;
    UPDATE dbo.key_counter WITH (UPDLOCK, HOLDLOCK)
       SET @last = last_key = last_key + @count
     WHERE key_family = @key_family AND table_code = @table_code;
    IF @@ROWCOUNT = 0
    BEGIN
        INSERT INTO dbo.key_counter (key_family, table_code, last_key)
        VALUES (@key_family, @table_code, @count);
        SET @last = @count;
    END
    SET @key = @last - @count + 1;
END
GO

-- The key kinds the client uses, starting from nothing.
INSERT INTO dbo.key_counter (key_family, table_code, last_key) VALUES (700, 0, 0);
INSERT INTO dbo.key_counter (key_family, table_code, last_key) VALUES (710, 4, 0);
INSERT INTO dbo.key_counter (key_family, table_code, last_key) VALUES (710, 6, 0);
INSERT INTO dbo.key_counter (key_family, table_code, last_key) VALUES (710, 7, 0);
INSERT INTO dbo.key_counter (key_family, table_code, last_key) VALUES (710, 9, 0);
GO

-- SQL Server for a new Kegui site: the staff accounts and roles REDERE_RO, with the role query
-- Run with sqlcmd -i after 01_databases.sql. Column types accept what the
-- client sends (numbers often arrive quoted, and SQL Server converts them)
-- and return what it reads; `ident` is an IDENTITY the client never writes;
-- create_date and update_date take getdate(). Kept in step with
-- db/schema.sql (the embedded database) by a test that compares the tables
-- and their columns.

-- At most sites REDERE_RO is the computing centre's own database; create it
-- here only where it does not exist, and give kegui-server's login read
-- access to these tables and the procedure.
USE REDERE_RO;
GO

CREATE TABLE dbo.user_data (
    ident int NOT NULL PRIMARY KEY,
    account nvarchar(40) NULL,
    u_id nvarchar(40) NULL,
    p_status nvarchar(40) NULL,
    p_cname nvarchar(400) NULL
);
CREATE UNIQUE INDEX user_data_login ON dbo.user_data (u_id);

CREATE TABLE dbo.prog_role (
    ident int NOT NULL PRIMARY KEY,
    role_name nvarchar(40) NULL,
    ver_ident int NULL
);

CREATE TABLE dbo.prog_role_member (
    ident int NOT NULL PRIMARY KEY,
    role_ident int NULL,
    user_ident int NULL
);
CREATE INDEX prog_role_member_user ON dbo.prog_role_member (user_ident, role_ident);

CREATE TABLE dbo.prog_member_depyr (
    member_ident int NOT NULL,
    depyr_code nvarchar(40) NOT NULL,
    year int NOT NULL
);
CREATE UNIQUE INDEX prog_member_depyr_key ON dbo.prog_member_depyr (member_ident, year, depyr_code);
GO

-- tavo_role_query version, person: the roles of a person under a role
-- version, in the order they were given.
CREATE PROCEDURE dbo.tavo_role_query
    @ver_ident int,
    @user_ident int
AS
BEGIN
    SET NOCOUNT ON;
    SELECT r.role_name
      FROM dbo.prog_role AS r
      JOIN dbo.prog_role_member AS m ON m.role_ident = r.ident
     WHERE r.ver_ident = @ver_ident AND m.user_ident = @user_ident
     ORDER BY m.ident;
END
GO

-- SQL Server for a new Kegui site: the configuration rows the client reads
-- at login and when it builds the planning tree. Change the planning year
-- and the control each year; the version is the client the office runs.
USE tavo_dbase;
GO
INSERT INTO dbo.SUBJSELE_CONFIG (ITEM_NAME, ITEM_VALUE) VALUES (N'一般學程課規程式版本', N'1.0.6.11');
INSERT INTO dbo.SUBJSELE_CONFIG (ITEM_NAME, ITEM_VALUE) VALUES (N'學程課規規劃學年', N'115');
INSERT INTO dbo.SUBJSELE_CONFIG (ITEM_NAME, ITEM_VALUE) VALUES (N'學程課規規劃控制', N'ON');
INSERT INTO dbo.SUBJSELE_CONFIG (ITEM_NAME, ITEM_VALUE) VALUES (N'學程課規最低畢業學分設定', N'128');
GO

-- The program types the client offers.
INSERT INTO dbo.rule_program_type (program_type_id, program_type_name) VALUES (N'1', N'基礎學程');
INSERT INTO dbo.rule_program_type (program_type_id, program_type_name) VALUES (N'2', N'核心學程');
INSERT INTO dbo.rule_program_type (program_type_id, program_type_name) VALUES (N'3', N'專業選修學程');
INSERT INTO dbo.rule_program_type (program_type_id, program_type_name) VALUES (N'4', N'跨領域學程');
GO

-- kegui-server's own login: it reads and writes the application data, runs
-- the two procedures and reads the staff tables. Create the login first
-- (CREATE LOGIN kegui_server WITH PASSWORD = ...), then:
-- USE tavo_dbase;  CREATE USER kegui_server; ALTER ROLE db_datareader ADD MEMBER kegui_server;
--                  ALTER ROLE db_datawriter ADD MEMBER kegui_server;
-- USE ACADEMIC;    CREATE USER kegui_server; ALTER ROLE db_datareader ADD MEMBER kegui_server;
--                  GRANT EXECUTE ON dbo.pGetUniqueKey TO kegui_server;
-- USE REDERE_RO;   CREATE USER kegui_server; ALTER ROLE db_datareader ADD MEMBER kegui_server;
--                  GRANT EXECUTE ON dbo.tavo_role_query TO kegui_server;

-- SQL Server for a new Kegui site: the application database tavo_dbase
-- Run with sqlcmd -i after 01_databases.sql. Column types accept what the
-- client sends (numbers often arrive quoted, and SQL Server converts them)
-- and return what it reads; `ident` is an IDENTITY the client never writes;
-- create_date and update_date take getdate(). Kept in step with
-- db/schema.sql (the embedded database) by a test that compares the tables
-- and their columns.

USE tavo_dbase;
GO

CREATE TABLE dbo.rule_program_basic (
    ident int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    program_id int NOT NULL,
    rule_year int NULL,
    dep_id nvarchar(40) NULL,
    depyr_code nvarchar(40) NULL,
    program_type_id nvarchar(40) NULL,
    program_must_sele nvarchar(40) NULL,
    program_credit float NULL,
    program_name nvarchar(400) NULL,
    program_engname nvarchar(400) NULL,
    program_memo nvarchar(max) NULL,
    program_engmemo nvarchar(max) NULL,
    program_note nvarchar(400) NULL,
    unit_level nvarchar(40) NULL,
    program_dep_id nvarchar(400) NULL,
    program_seq int NULL,
    program_dna int NULL,
    general_id int NULL,
    create_date datetime NULL,
    update_date datetime NULL
);
CREATE UNIQUE INDEX rule_program_basic_key ON dbo.rule_program_basic (program_id);
CREATE INDEX rule_program_basic_unit ON dbo.rule_program_basic (rule_year, dep_id, depyr_code, program_seq);
CREATE INDEX rule_program_basic_unit_code ON dbo.rule_program_basic (depyr_code);
CREATE INDEX rule_program_basic_dna ON dbo.rule_program_basic (program_dna);

CREATE TABLE dbo.rule_college_use (
    ident int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    rule_year int NULL,
    college_id nvarchar(40) NULL,
    college_depyr_code nvarchar(40) NULL,
    program_id int NULL,
    class_id nvarchar(40) NULL,
    depyr_code nvarchar(40) NULL,
    program_credit float NULL,
    create_date datetime NULL,
    update_date datetime NULL
);
CREATE INDEX rule_college_use_college ON dbo.rule_college_use (rule_year, college_id, college_depyr_code, program_id);
CREATE INDEX rule_college_use_class ON dbo.rule_college_use (rule_year, class_id, depyr_code);
CREATE INDEX rule_college_use_program ON dbo.rule_college_use (program_id);

CREATE TABLE dbo.rule_program_type (
    program_type_id nvarchar(40) NOT NULL,
    program_type_name nvarchar(40) NULL
);
CREATE UNIQUE INDEX rule_program_type_key ON dbo.rule_program_type (program_type_id);

CREATE TABLE dbo.rule_program_selmas (
    program_selmas_id int NOT NULL,
    rule_year int NULL,
    dep_id nvarchar(40) NULL,
    depyr_code nvarchar(40) NULL,
    program_n int NULL,
    program_m int NULL,
    create_date datetime NULL,
    update_date datetime NULL
);
CREATE UNIQUE INDEX rule_program_selmas_key ON dbo.rule_program_selmas (program_selmas_id);
CREATE INDEX rule_program_selmas_unit ON dbo.rule_program_selmas (rule_year, dep_id, depyr_code);

CREATE TABLE dbo.rule_program_seldet (
    rule_year int NULL,
    program_selmas_id int NULL,
    program_id int NULL,
    create_date datetime NULL,
    update_date datetime NULL
);
CREATE INDEX rule_program_seldet_group ON dbo.rule_program_seldet (program_selmas_id, program_id);
CREATE INDEX rule_program_seldet_program ON dbo.rule_program_seldet (program_id);

CREATE TABLE dbo.rule_subject (
    ident int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    subject_sysno int NOT NULL,
    rule_year int NULL,
    dep_id nvarchar(40) NULL,
    depyr_code nvarchar(40) NULL,
    subject_id nvarchar(40) NULL,
    subject_name nvarchar(400) NULL,
    subject_engname nvarchar(400) NULL,
    subject_credit float NULL,
    subject_eptype nvarchar(40) NULL,
    create_date datetime NULL,
    update_date datetime NULL
);
CREATE UNIQUE INDEX rule_subject_key ON dbo.rule_subject (subject_sysno);
CREATE INDEX rule_subject_code ON dbo.rule_subject (rule_year, subject_id);
CREATE INDEX rule_subject_name ON dbo.rule_subject (rule_year, subject_name);
CREATE INDEX rule_subject_unit ON dbo.rule_subject (depyr_code);

CREATE TABLE dbo.rule_program_relation (
    ident int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    rule_year int NULL,
    dep_id nvarchar(40) NULL,
    depyr_code nvarchar(40) NULL,
    program_id int NULL,
    subject_sysno int NULL,
    subject_level nvarchar(40) NULL,
    subject_seme nvarchar(40) NULL,
    subject_must_sele nvarchar(40) NULL,
    subject_note nvarchar(400) NULL,
    subject_seq int NULL,
    subject_agree_count int NULL,
    updater int NULL,
    create_date datetime NULL,
    update_date datetime NULL
);
CREATE INDEX rule_program_relation_unit ON dbo.rule_program_relation (rule_year, dep_id, depyr_code, program_id, subject_seq);
CREATE INDEX rule_program_relation_program ON dbo.rule_program_relation (program_id, subject_sysno);
CREATE INDEX rule_program_relation_subject ON dbo.rule_program_relation (subject_sysno);

CREATE TABLE dbo.rule_subject_log (
    rule_year int NULL,
    subject_sysno int NULL,
    pre_user nvarchar(40) NULL,
    pre_action nvarchar(40) NULL,
    pre_subject_id nvarchar(40) NULL,
    pre_name nvarchar(400) NULL,
    pre_engname nvarchar(400) NULL,
    pre_credit nvarchar(40) NULL,
    create_date datetime NULL
);
CREATE INDEX rule_subject_log_subject ON dbo.rule_subject_log (subject_sysno);

CREATE TABLE dbo.rule_subject_previous (
    ident int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    rule_year int NULL,
    dep_id nvarchar(40) NULL,
    depyr_code nvarchar(40) NULL,
    program_id int NULL,
    subject_sysno int NULL,
    pre_type nvarchar(40) NULL,
    pre_subject_sysno int NULL,
    create_date datetime NULL,
    update_date datetime NULL
);
CREATE INDEX rule_subject_previous_unit ON dbo.rule_subject_previous (rule_year, dep_id, depyr_code, program_id, subject_sysno);
CREATE INDEX rule_subject_previous_program ON dbo.rule_subject_previous (program_id);

CREATE TABLE dbo.rule_subject_selmas (
    subject_selmas_id int NOT NULL,
    rule_year int NULL,
    dep_id nvarchar(40) NULL,
    depyr_code nvarchar(40) NULL,
    program_id int NULL,
    subject_n int NULL,
    subject_m int NULL,
    least_credit float NULL,
    seq int NULL,
    create_date datetime NULL,
    update_date datetime NULL
);
CREATE UNIQUE INDEX rule_subject_selmas_key ON dbo.rule_subject_selmas (subject_selmas_id);
CREATE INDEX rule_subject_selmas_unit ON dbo.rule_subject_selmas (rule_year, dep_id, depyr_code, program_id);

CREATE TABLE dbo.rule_subject_seldet (
    subject_selmas_id int NULL,
    rule_year int NULL,
    subject_sysno int NULL,
    create_date datetime NULL,
    update_date datetime NULL
);
CREATE INDEX rule_subject_seldet_group ON dbo.rule_subject_seldet (subject_selmas_id, subject_sysno);
CREATE INDEX rule_subject_seldet_subject ON dbo.rule_subject_seldet (subject_sysno);

CREATE TABLE dbo.rule_subject_group (
    ident int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    subject_group_id int NOT NULL,
    rule_year int NULL,
    dep_id nvarchar(40) NULL,
    depyr_code nvarchar(40) NULL,
    subject_group_name nvarchar(400) NULL,
    subject_group_ename nvarchar(400) NULL,
    group_seq int NULL,
    create_date datetime NULL,
    update_date datetime NULL
);
CREATE UNIQUE INDEX rule_subject_group_key ON dbo.rule_subject_group (subject_group_id);
CREATE INDEX rule_subject_group_unit ON dbo.rule_subject_group (rule_year, dep_id, depyr_code, group_seq);

CREATE TABLE dbo.rule_program_subject_group (
    ident int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    rule_year int NULL,
    dep_id nvarchar(40) NULL,
    depyr_code nvarchar(40) NULL,
    program_id int NULL,
    subject_sysno int NULL,
    subject_group_id int NULL,
    create_date datetime NULL,
    update_date datetime NULL
);
CREATE INDEX rule_program_subject_group_unit ON dbo.rule_program_subject_group (rule_year, dep_id, depyr_code, program_id, subject_sysno);
CREATE INDEX rule_program_subject_group_subject ON dbo.rule_program_subject_group (subject_sysno, program_id);
CREATE INDEX rule_program_subject_group_group ON dbo.rule_program_subject_group (subject_group_id);

CREATE TABLE dbo.rule_program_subject_use (
    ident int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    rule_year int NULL,
    college_id nvarchar(40) NULL,
    college_depyr_code nvarchar(40) NULL,
    use_dep_id nvarchar(40) NULL,
    use_depyr_code nvarchar(40) NULL,
    program_id int NULL,
    subject_sysno int NULL,
    must_sele nvarchar(40) NULL,
    create_date datetime NULL,
    update_date datetime NULL
);
CREATE INDEX rule_program_subject_use_college ON dbo.rule_program_subject_use (rule_year, college_id, college_depyr_code, program_id);
CREATE INDEX rule_program_subject_use_subject ON dbo.rule_program_subject_use (subject_sysno, program_id, use_depyr_code);
CREATE INDEX rule_program_subject_use_class ON dbo.rule_program_subject_use (use_dep_id, use_depyr_code);

CREATE TABLE dbo.rule_basic_definition (
    rule_year int NOT NULL,
    dep_id nvarchar(40) NOT NULL,
    depyr_code nvarchar(40) NOT NULL,
    bs_general_credit float NULL,
    graduate_credit float NULL,
    bs_must_credit float NULL,
    gc_must_credit float NULL,
    gc_sport_credit float NULL,
    ep_must_credit float NULL,
    ep_sele_credit float NULL,
    rule_memo nvarchar(max) NULL,
    rule_engmemo nvarchar(max) NULL,
    create_date datetime NULL,
    update_date datetime NULL
);
CREATE UNIQUE INDEX rule_basic_definition_unit ON dbo.rule_basic_definition (rule_year, dep_id, depyr_code);

CREATE TABLE dbo.rule_prt_tmp (
    ident int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    dep_id nvarchar(40) NULL,
    depyr_code nvarchar(40) NULL,
    prt_memo nvarchar(max) NULL
);
CREATE INDEX rule_prt_tmp_unit ON dbo.rule_prt_tmp (dep_id, depyr_code);

CREATE TABLE dbo.sub_class (
    class_id nvarchar(40) NOT NULL,
    short_name nvarchar(400) NULL,
    college nvarchar(40) NULL,
    dep_level int NULL
);
CREATE UNIQUE INDEX sub_class_key ON dbo.sub_class (class_id);

CREATE TABLE dbo.SUBJSELE_CONFIG (
    ITEM_NAME nvarchar(40) NOT NULL,
    ITEM_VALUE nvarchar(400) NULL
);
CREATE UNIQUE INDEX SUBJSELE_CONFIG_key ON dbo.SUBJSELE_CONFIG (ITEM_NAME);
GO

--, R"sql(
-- The embedded database: the three SQL Server databases the client addresses
-- (tavo_dbase, academic, redere_ro) as SQLite files attached under those names.
--
-- The first and the last line let src/data/embeddedschema.cpp include this file
-- as a C++ string: SQL reads them as comments.
--
-- Types are chosen so that SQL Server's behaviour holds: STRICT tables reject a
-- text such as 'abc' in a number column; keys, idents, sequence numbers and
-- years are INTEGER, credits REAL, dates TEXT. Every text column compares as
-- SQL Server does (ASCII case and trailing blanks ignored) through the TSQL
-- collation, which the T-SQL bridge registers on every connection. `ident` is
-- assigned by the database and never reused, like an IDENTITY column.

-- tavo_dbase: the application database ------------------------------------

CREATE TABLE tavo_dbase.rule_program_basic (
    ident INTEGER PRIMARY KEY AUTOINCREMENT,
    program_id INTEGER NOT NULL,
    rule_year INTEGER,
    dep_id TEXT COLLATE TSQL,
    depyr_code TEXT COLLATE TSQL,
    program_type_id TEXT COLLATE TSQL,
    program_must_sele TEXT COLLATE TSQL,
    program_credit REAL,
    program_name TEXT COLLATE TSQL,
    program_engname TEXT COLLATE TSQL,
    program_memo TEXT COLLATE TSQL,
    program_engmemo TEXT COLLATE TSQL,
    program_note TEXT COLLATE TSQL,
    unit_level TEXT COLLATE TSQL,
    program_dep_id TEXT COLLATE TSQL,
    program_seq INTEGER,
    program_dna INTEGER,
    general_id INTEGER,
    create_date TEXT COLLATE TSQL,
    update_date TEXT COLLATE TSQL
) STRICT;
CREATE UNIQUE INDEX tavo_dbase.rule_program_basic_key ON rule_program_basic (program_id);
CREATE INDEX tavo_dbase.rule_program_basic_unit
    ON rule_program_basic (rule_year, dep_id, depyr_code, program_seq);
CREATE INDEX tavo_dbase.rule_program_basic_unit_code ON rule_program_basic (depyr_code);
CREATE INDEX tavo_dbase.rule_program_basic_dna ON rule_program_basic (program_dna);

CREATE TABLE tavo_dbase.rule_college_use (
    ident INTEGER PRIMARY KEY AUTOINCREMENT,
    rule_year INTEGER,
    college_id TEXT COLLATE TSQL,
    college_depyr_code TEXT COLLATE TSQL,
    program_id INTEGER,
    class_id TEXT COLLATE TSQL,
    depyr_code TEXT COLLATE TSQL,
    program_credit REAL,
    create_date TEXT COLLATE TSQL,
    update_date TEXT COLLATE TSQL
) STRICT;
CREATE INDEX tavo_dbase.rule_college_use_college
    ON rule_college_use (rule_year, college_id, college_depyr_code, program_id);
CREATE INDEX tavo_dbase.rule_college_use_class
    ON rule_college_use (rule_year, class_id, depyr_code);
CREATE INDEX tavo_dbase.rule_college_use_program ON rule_college_use (program_id);

CREATE TABLE tavo_dbase.rule_program_type (
    program_type_id TEXT COLLATE TSQL NOT NULL,
    program_type_name TEXT COLLATE TSQL
) STRICT;
CREATE UNIQUE INDEX tavo_dbase.rule_program_type_key ON rule_program_type (program_type_id);

CREATE TABLE tavo_dbase.rule_program_selmas (
    program_selmas_id INTEGER NOT NULL,
    rule_year INTEGER,
    dep_id TEXT COLLATE TSQL,
    depyr_code TEXT COLLATE TSQL,
    program_n INTEGER,
    program_m INTEGER,
    create_date TEXT COLLATE TSQL,
    update_date TEXT COLLATE TSQL
) STRICT;
CREATE UNIQUE INDEX tavo_dbase.rule_program_selmas_key ON rule_program_selmas (program_selmas_id);
CREATE INDEX tavo_dbase.rule_program_selmas_unit
    ON rule_program_selmas (rule_year, dep_id, depyr_code);

CREATE TABLE tavo_dbase.rule_program_seldet (
    rule_year INTEGER,
    program_selmas_id INTEGER,
    program_id INTEGER,
    create_date TEXT COLLATE TSQL,
    update_date TEXT COLLATE TSQL
) STRICT;
CREATE INDEX tavo_dbase.rule_program_seldet_group
    ON rule_program_seldet (program_selmas_id, program_id);
CREATE INDEX tavo_dbase.rule_program_seldet_program ON rule_program_seldet (program_id);

CREATE TABLE tavo_dbase.rule_subject (
    ident INTEGER PRIMARY KEY AUTOINCREMENT,
    subject_sysno INTEGER NOT NULL,
    rule_year INTEGER,
    dep_id TEXT COLLATE TSQL,
    depyr_code TEXT COLLATE TSQL,
    subject_id TEXT COLLATE TSQL,
    subject_name TEXT COLLATE TSQL,
    subject_engname TEXT COLLATE TSQL,
    subject_credit REAL,
    subject_eptype TEXT COLLATE TSQL,
    create_date TEXT COLLATE TSQL,
    update_date TEXT COLLATE TSQL
) STRICT;
CREATE UNIQUE INDEX tavo_dbase.rule_subject_key ON rule_subject (subject_sysno);
CREATE INDEX tavo_dbase.rule_subject_code ON rule_subject (rule_year, subject_id);
CREATE INDEX tavo_dbase.rule_subject_name ON rule_subject (rule_year, subject_name);
CREATE INDEX tavo_dbase.rule_subject_unit ON rule_subject (depyr_code);

CREATE TABLE tavo_dbase.rule_program_relation (
    ident INTEGER PRIMARY KEY AUTOINCREMENT,
    rule_year INTEGER,
    dep_id TEXT COLLATE TSQL,
    depyr_code TEXT COLLATE TSQL,
    program_id INTEGER,
    subject_sysno INTEGER,
    subject_level TEXT COLLATE TSQL,
    subject_seme TEXT COLLATE TSQL,
    subject_must_sele TEXT COLLATE TSQL,
    subject_note TEXT COLLATE TSQL,
    subject_seq INTEGER,
    subject_agree_count INTEGER,
    updater INTEGER,
    create_date TEXT COLLATE TSQL,
    update_date TEXT COLLATE TSQL
) STRICT;
CREATE INDEX tavo_dbase.rule_program_relation_unit
    ON rule_program_relation (rule_year, dep_id, depyr_code, program_id, subject_seq);
CREATE INDEX tavo_dbase.rule_program_relation_program
    ON rule_program_relation (program_id, subject_sysno);
CREATE INDEX tavo_dbase.rule_program_relation_subject ON rule_program_relation (subject_sysno);

CREATE TABLE tavo_dbase.rule_subject_log (
    rule_year INTEGER,
    subject_sysno INTEGER,
    pre_user TEXT COLLATE TSQL,
    pre_action TEXT COLLATE TSQL,
    pre_subject_id TEXT COLLATE TSQL,
    pre_name TEXT COLLATE TSQL,
    pre_engname TEXT COLLATE TSQL,
    pre_credit TEXT COLLATE TSQL,
    create_date TEXT COLLATE TSQL
) STRICT;
CREATE INDEX tavo_dbase.rule_subject_log_subject ON rule_subject_log (subject_sysno);

CREATE TABLE tavo_dbase.rule_subject_previous (
    ident INTEGER PRIMARY KEY AUTOINCREMENT,
    rule_year INTEGER,
    dep_id TEXT COLLATE TSQL,
    depyr_code TEXT COLLATE TSQL,
    program_id INTEGER,
    subject_sysno INTEGER,
    pre_type TEXT COLLATE TSQL,
    pre_subject_sysno INTEGER,
    create_date TEXT COLLATE TSQL,
    update_date TEXT COLLATE TSQL
) STRICT;
CREATE INDEX tavo_dbase.rule_subject_previous_unit
    ON rule_subject_previous (rule_year, dep_id, depyr_code, program_id, subject_sysno);
CREATE INDEX tavo_dbase.rule_subject_previous_program ON rule_subject_previous (program_id);

CREATE TABLE tavo_dbase.rule_subject_selmas (
    subject_selmas_id INTEGER NOT NULL,
    rule_year INTEGER,
    dep_id TEXT COLLATE TSQL,
    depyr_code TEXT COLLATE TSQL,
    program_id INTEGER,
    subject_n INTEGER,
    subject_m INTEGER,
    least_credit REAL,
    seq INTEGER,
    create_date TEXT COLLATE TSQL,
    update_date TEXT COLLATE TSQL
) STRICT;
CREATE UNIQUE INDEX tavo_dbase.rule_subject_selmas_key ON rule_subject_selmas (subject_selmas_id);
CREATE INDEX tavo_dbase.rule_subject_selmas_unit
    ON rule_subject_selmas (rule_year, dep_id, depyr_code, program_id);

CREATE TABLE tavo_dbase.rule_subject_seldet (
    subject_selmas_id INTEGER,
    rule_year INTEGER,
    subject_sysno INTEGER,
    create_date TEXT COLLATE TSQL,
    update_date TEXT COLLATE TSQL
) STRICT;
CREATE INDEX tavo_dbase.rule_subject_seldet_group
    ON rule_subject_seldet (subject_selmas_id, subject_sysno);
CREATE INDEX tavo_dbase.rule_subject_seldet_subject ON rule_subject_seldet (subject_sysno);

CREATE TABLE tavo_dbase.rule_subject_group (
    ident INTEGER PRIMARY KEY AUTOINCREMENT,
    subject_group_id INTEGER NOT NULL,
    rule_year INTEGER,
    dep_id TEXT COLLATE TSQL,
    depyr_code TEXT COLLATE TSQL,
    subject_group_name TEXT COLLATE TSQL,
    subject_group_ename TEXT COLLATE TSQL,
    group_seq INTEGER,
    create_date TEXT COLLATE TSQL,
    update_date TEXT COLLATE TSQL
) STRICT;
CREATE UNIQUE INDEX tavo_dbase.rule_subject_group_key ON rule_subject_group (subject_group_id);
CREATE INDEX tavo_dbase.rule_subject_group_unit
    ON rule_subject_group (rule_year, dep_id, depyr_code, group_seq);

CREATE TABLE tavo_dbase.rule_program_subject_group (
    ident INTEGER PRIMARY KEY AUTOINCREMENT,
    rule_year INTEGER,
    dep_id TEXT COLLATE TSQL,
    depyr_code TEXT COLLATE TSQL,
    program_id INTEGER,
    subject_sysno INTEGER,
    subject_group_id INTEGER,
    create_date TEXT COLLATE TSQL,
    update_date TEXT COLLATE TSQL
) STRICT;
CREATE INDEX tavo_dbase.rule_program_subject_group_unit
    ON rule_program_subject_group (rule_year, dep_id, depyr_code, program_id, subject_sysno);
CREATE INDEX tavo_dbase.rule_program_subject_group_subject
    ON rule_program_subject_group (subject_sysno, program_id);
CREATE INDEX tavo_dbase.rule_program_subject_group_group
    ON rule_program_subject_group (subject_group_id);

CREATE TABLE tavo_dbase.rule_program_subject_use (
    ident INTEGER PRIMARY KEY AUTOINCREMENT,
    rule_year INTEGER,
    college_id TEXT COLLATE TSQL,
    college_depyr_code TEXT COLLATE TSQL,
    use_dep_id TEXT COLLATE TSQL,
    use_depyr_code TEXT COLLATE TSQL,
    program_id INTEGER,
    subject_sysno INTEGER,
    must_sele TEXT COLLATE TSQL,
    create_date TEXT COLLATE TSQL,
    update_date TEXT COLLATE TSQL
) STRICT;
CREATE INDEX tavo_dbase.rule_program_subject_use_college
    ON rule_program_subject_use (rule_year, college_id, college_depyr_code, program_id);
CREATE INDEX tavo_dbase.rule_program_subject_use_subject
    ON rule_program_subject_use (subject_sysno, program_id, use_depyr_code);
CREATE INDEX tavo_dbase.rule_program_subject_use_class
    ON rule_program_subject_use (use_dep_id, use_depyr_code);

CREATE TABLE tavo_dbase.rule_basic_definition (
    rule_year INTEGER NOT NULL,
    dep_id TEXT COLLATE TSQL NOT NULL,
    depyr_code TEXT COLLATE TSQL NOT NULL,
    bs_general_credit REAL,
    graduate_credit REAL,
    bs_must_credit REAL,
    gc_must_credit REAL,
    gc_sport_credit REAL,
    ep_must_credit REAL,
    ep_sele_credit REAL,
    rule_memo TEXT COLLATE TSQL,
    rule_engmemo TEXT COLLATE TSQL,
    create_date TEXT COLLATE TSQL,
    update_date TEXT COLLATE TSQL
) STRICT;
CREATE UNIQUE INDEX tavo_dbase.rule_basic_definition_unit
    ON rule_basic_definition (rule_year, dep_id, depyr_code);

CREATE TABLE tavo_dbase.rule_prt_tmp (
    ident INTEGER PRIMARY KEY AUTOINCREMENT,
    dep_id TEXT COLLATE TSQL,
    depyr_code TEXT COLLATE TSQL,
    prt_memo TEXT COLLATE TSQL
) STRICT;
CREATE INDEX tavo_dbase.rule_prt_tmp_unit ON rule_prt_tmp (dep_id, depyr_code);

CREATE TABLE tavo_dbase.sub_class (
    class_id TEXT COLLATE TSQL NOT NULL,
    short_name TEXT COLLATE TSQL,
    college TEXT COLLATE TSQL,
    dep_level INTEGER
) STRICT;
CREATE UNIQUE INDEX tavo_dbase.sub_class_key ON sub_class (class_id);

CREATE TABLE tavo_dbase.SUBJSELE_CONFIG (
    ITEM_NAME TEXT COLLATE TSQL NOT NULL,
    ITEM_VALUE TEXT COLLATE TSQL
) STRICT;
CREATE UNIQUE INDEX tavo_dbase.SUBJSELE_CONFIG_key ON SUBJSELE_CONFIG (ITEM_NAME);

-- academic: the academic master data --------------------------------------

CREATE TABLE academic.tbZT_DEPYEAR (
    DEPYR_ID INTEGER PRIMARY KEY,
    DEPYR_CODE TEXT COLLATE TSQL NOT NULL,
    DEP_CODE TEXT COLLATE TSQL,
    DEP_NAME TEXT COLLATE TSQL,
    D_TYPE TEXT COLLATE TSQL,
    DEP_LEVEL INTEGER,
    PARENT INTEGER,
    YEAR INTEGER NOT NULL,
    LOCATION TEXT COLLATE TSQL,
    AA_FLAG TEXT COLLATE TSQL,
    S1_CLASS TEXT COLLATE TSQL,
    DORDER INTEGER
) STRICT;
CREATE UNIQUE INDEX academic.tbZT_DEPYEAR_code ON tbZT_DEPYEAR (DEPYR_CODE, YEAR);
CREATE INDEX academic.tbZT_DEPYEAR_year ON tbZT_DEPYEAR (YEAR, DEP_CODE);
CREATE INDEX academic.tbZT_DEPYEAR_parent ON tbZT_DEPYEAR (PARENT);

CREATE TABLE academic.tbZT_DEPYEAR_DTYPE (
    d_type TEXT COLLATE TSQL NOT NULL,
    d_order INTEGER
) STRICT;
CREATE UNIQUE INDEX academic.tbZT_DEPYEAR_DTYPE_key ON tbZT_DEPYEAR_DTYPE (d_type);

CREATE TABLE academic.tbZT_depyr_year_trace (
    yeara INTEGER NOT NULL,
    depyr_codea TEXT COLLATE TSQL NOT NULL,
    depyr_codeb TEXT COLLATE TSQL NOT NULL
) STRICT;
CREATE UNIQUE INDEX academic.tbZT_depyr_year_trace_key
    ON tbZT_depyr_year_trace (yeara, depyr_codea, depyr_codeb);

-- The counters behind ACADEMIC..pGetUniqueKey: the last number handed out per
-- key family and table code. The bridge updates it inside the caller's batch.
CREATE TABLE academic.key_counter (
    key_family INTEGER NOT NULL,
    table_code INTEGER NOT NULL,
    last_key INTEGER NOT NULL,
    PRIMARY KEY (key_family, table_code)
) STRICT;

-- redere_ro: staff accounts and roles --------------------------------------

CREATE TABLE redere_ro.user_data (
    ident INTEGER PRIMARY KEY,
    account TEXT COLLATE TSQL,
    u_id TEXT COLLATE TSQL,
    p_status TEXT COLLATE TSQL,
    p_cname TEXT COLLATE TSQL
) STRICT;
CREATE UNIQUE INDEX redere_ro.user_data_login ON user_data (u_id);

CREATE TABLE redere_ro.prog_role (
    ident INTEGER PRIMARY KEY,
    role_name TEXT COLLATE TSQL,
    ver_ident INTEGER
) STRICT;

CREATE TABLE redere_ro.prog_role_member (
    ident INTEGER PRIMARY KEY,
    role_ident INTEGER,
    user_ident INTEGER
) STRICT;
CREATE INDEX redere_ro.prog_role_member_user ON prog_role_member (user_ident, role_ident);

CREATE TABLE redere_ro.prog_member_depyr (
    member_ident INTEGER NOT NULL,
    depyr_code TEXT COLLATE TSQL NOT NULL,
    year INTEGER NOT NULL
) STRICT;
CREATE UNIQUE INDEX redere_ro.prog_member_depyr_key
    ON prog_member_depyr (member_ident, year, depyr_code);

-- )sql"

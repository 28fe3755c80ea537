/*
 * Prepares, per connection, the INSERT statements for the thirteen rules tables qualified by
 * tavo_dbase, so that the demo and scale fills can write a row by passing its values in column
 * order. Every statement fills create_date and update_date from one parameter. Several columns are
 * fixed to literals: rule_program_relation.subject_agree_count is 1 and
 * rule_program_subject_use.must_sele is '必'. In rule_basic_definition, gc_must_credit is 20,
 * gc_sport_credit 4, ep_must_credit 4 and ep_sele_credit 2. Nothing is executed at construction;
 * rows appear only when a caller runs a member.
 */
#include "embeddedfill.h"

namespace kegui::embedded {

// Members are prepared in declaration order, and each Statement throws DbError if preparing fails,
// so the tables must already exist when a RuleInserts is built. A run's values map to ?1, ?2 and
// so on, with the date last and written to both date columns. For example, program takes sixteen
// values plus the date as ?17. relation takes ?1 to ?10 and then the date as ?11, because the
// literal subject_agree_count 1 sits between them.
RuleInserts::RuleInserts(sqlite3* db)
    : program(db, "INSERT INTO tavo_dbase.rule_program_basic (program_id, rule_year, dep_id, "
                  "depyr_code, program_type_id, program_must_sele, program_credit, program_name, "
                  "program_engname, program_memo, program_engmemo, program_note, unit_level, "
                  "program_dep_id, program_seq, program_dna, create_date, update_date) VALUES "
                  "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
                  "?17)")
    , subject(db, "INSERT INTO tavo_dbase.rule_subject (subject_sysno, rule_year, dep_id, "
                  "depyr_code, subject_id, subject_name, subject_engname, subject_credit, "
                  "subject_eptype, create_date, update_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                  "?8, ?9, ?10, ?10)")
    , relation(db, "INSERT INTO tavo_dbase.rule_program_relation (rule_year, dep_id, depyr_code, "
                   "program_id, subject_sysno, subject_level, subject_seme, subject_must_sele, "
                   "subject_note, subject_seq, subject_agree_count, create_date, update_date) "
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 1, ?11, ?11)")
    , use(db, "INSERT INTO tavo_dbase.rule_college_use (rule_year, college_id, "
              "college_depyr_code, program_id, class_id, depyr_code, program_credit, create_date, "
              "update_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8)")
    , subjectUse(db, "INSERT INTO tavo_dbase.rule_program_subject_use (rule_year, college_id, "
                     "college_depyr_code, use_dep_id, use_depyr_code, program_id, subject_sysno, "
                     "must_sele, create_date, update_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                     "'必', ?8, ?8)")
    , programChoice(db, "INSERT INTO tavo_dbase.rule_program_selmas (program_selmas_id, "
                        "rule_year, dep_id, depyr_code, program_n, program_m, create_date, "
                        "update_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)")
    , programMember(db, "INSERT INTO tavo_dbase.rule_program_seldet (rule_year, "
                        "program_selmas_id, program_id, create_date, update_date) VALUES (?1, "
                        "?2, ?3, ?4, ?4)")
    , subjectChoice(db, "INSERT INTO tavo_dbase.rule_subject_selmas (subject_selmas_id, "
                        "rule_year, dep_id, depyr_code, program_id, subject_n, subject_m, "
                        "least_credit, seq, create_date, update_date) VALUES (?1, ?2, ?3, ?4, ?5, "
                        "?6, ?7, ?8, ?9, ?10, ?10)")
    , subjectMember(db, "INSERT INTO tavo_dbase.rule_subject_seldet (subject_selmas_id, "
                        "rule_year, subject_sysno, create_date, update_date) VALUES (?1, ?2, ?3, "
                        "?4, ?4)")
    , previous(db, "INSERT INTO tavo_dbase.rule_subject_previous (rule_year, dep_id, depyr_code, "
                   "program_id, subject_sysno, pre_type, pre_subject_sysno, create_date, "
                   "update_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8)")
    , group(db, "INSERT INTO tavo_dbase.rule_subject_group (subject_group_id, rule_year, dep_id, "
                "depyr_code, subject_group_name, subject_group_ename, group_seq, create_date, "
                "update_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8)")
    , groupMember(db, "INSERT INTO tavo_dbase.rule_program_subject_group (rule_year, dep_id, "
                      "depyr_code, program_id, subject_sysno, subject_group_id, create_date, "
                      "update_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)")
    , basic(db, "INSERT INTO tavo_dbase.rule_basic_definition (rule_year, dep_id, depyr_code, "
                "bs_general_credit, graduate_credit, bs_must_credit, gc_must_credit, "
                "gc_sport_credit, ep_must_credit, ep_sele_credit, rule_memo, rule_engmemo, "
                "create_date, update_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 20, 4, 4, 2, ?7, ?8, "
                "?9, ?9)") {}

} // namespace kegui::embedded

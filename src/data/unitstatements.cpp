/*
 * Builds the T-SQL text for one academic unit's tree, rule and program queries, and reads a few of
 * their result rows back into display text. Every caller-given value is passed through q before it
 * goes between the single quotes that each statement template writes around it. The builders share
 * no state and can be called in any order. The readers take a Dataset that holds the rows of the
 * matching builder, walk it from first to eof, and leave its cursor at the end.
 */
#include "unitstatements.h"

#include "dataset.h"
#include "subjectkey.h"
#include "textutil.h"

#include <QStringBuilder>
#include <QStringList>

namespace kegui::unitsql {
namespace {

// Every value spliced into a statement goes through this, so one quoting rule covers all builders.
QString q(const QString& text) {
    return quote_sql_text(text);
}

} // namespace

// The admin filter is placed after the year condition and before the fixed DEP_CODE exclusion.
// Both clauses start with "and", so they can only follow the WHERE clause, and the ORDER BY must
// stay last.
QString yearUnits(const QString& year, const QString& userIsAdmin, const QString& userIdent) {
    QString text =
        QStringLiteral("select  d1.depyr_id as depyr_id1, d1.dep_name as "
                       "dep_name1,d1.d_type,d1.dep_level,d1.aa_flag,d1.s1_class , "
                       "d1.dorder,d1.parent,d.d_order,d1.depyr_code,d1.dep_code ,d1.location  "
                       "from academic..tbZT_DEPYEAR  d1 join academic..tbzt_depyear d2 on "
                       "d1.parent=d2.depyr_id   left outer join  academic..tbZT_DEPYEAR_DTYPE d "
                       "on d1.d_type=d.d_type   where d1.year='") +
        q(year) +
        QStringLiteral("'  and D1.d_type  in ('X','Y','C','D','B','G')  and d2.d_type not in "
                       "('M','P') ");
    // Only "true" sees every unit; "false" and an empty role alike see the
    // units assigned to them.
    if (userIsAdmin != QLatin1String("true"))
        text += QStringLiteral("AND d1.DEPYR_CODE in  (select pmd.DEPYR_CODE  from   "
                               "redere_ro..prog_role pr (nolock) join redere_ro..prog_role_member "
                               "prm (nolock) on prm.role_ident=pr.ident join "
                               "redere_ro..prog_member_depyr  pmd(nolock)  on  pmd.member_ident = "
                               "prm.ident  where  pr.ver_ident=0 and "
                               "pr.role_name='課務系統使用人員'and prm.user_ident='") +
                q(userIdent) + QStringLiteral("'  and pmd.year='") + q(year) +
                QStringLiteral("' ) ");
    // This exclusion of the listed department codes and the ordering apply to every caller, admin
    // or not. The ordering by level, then parent, then display order lists each level's units
    // before the level below it.
    text += QStringLiteral("and  d1.DEP_CODE not in "
                           "('GC__','EP__','ETH_','TH__','TC__','LB__','CBTH','LC__','CLC_','PEC_')"
                           " order by  d1.dep_level, d1.parent, d.d_order , d1.dorder");
    return text;
}

// Unlike yearUnits, this has no role filter and no type or code exclusions, so it returns every
// unit row of the year.
QString yearMasterTable(const QString& year) {
    return QStringLiteral("select depyr_id, parent, d_type, depyr_code, dep_code from "
                          "academic..tbZT_DEPYEAR where year='") +
           q(year) + QStringLiteral("'");
}

// The three conditions must all hold. For example, dType "B", aaFlag "2" and no children gives
// true, while dType "G" with aaFlag "1" gives false, and so does a "B" unit that has children.
bool selectableUnit(const QString& dType, const QString& aaFlag, bool hasChildren) {
    return (dType == QLatin1String("B") || dType == QLatin1String("G")) &&
           aaFlag == QLatin1String("2") && !hasChildren;
}

// The department type is tested first, so a "C" department type wins whatever classType holds.
// classType only matters when the department type is "B". For example, ("B", "G") gives the second
// kind, ("B", "B") gives empty, and ("X", "G") gives empty.
QString unitKind(const QString& departmentType, const QString& classType) {
    if (departmentType == QLatin1String("C"))
        return QStringLiteral("院");
    if (departmentType == QLatin1String("D") ||
        (departmentType == QLatin1String("B") && classType == QLatin1String("G")))
        return QStringLiteral("系");
    return {};
}

// The three inner joins follow parent links upward from class c to b to a. A class without two
// ancestors therefore yields no row.
QString unitChain(const QString& year, const QString& depyrCode) {
    return QStringLiteral(
               "select a.DEPYR_CODE as college_code,a.dep_name as college_name, a.D_TYPE as "
               "college_d_type,a.dep_level as college_level, b.DEPYR_CODE as "
               "department_code,b.dep_name as department_name ,b.D_TYPE as "
               "department_d_type ,b.dep_level as department_level, c.DEPYR_CODE as "
               "class_code,c.dep_name as class_name,c.d_type as class_d_type,c.dep_level "
               "as class_dep_level  ,c.location as class_location  from   "
               "academic..tbZT_DEPYEAR a  join  academic..tbZT_DEPYEAR b on "
               "(b.parent=a.DEPYR_ID) join    academic..tbZT_DEPYEAR c on "
               "(c.parent=b.DEPYR_ID)    where  c.YEAR='") +
           q(year) + QStringLiteral("' and C.DEPYR_CODE='") + q(depyrCode) + QStringLiteral("'");
}

// The union feeds the college table's class_id into the dep_id position, so college programs are
// filtered by the same a.dep_id test as the unit's own programs. A union also drops duplicate
// rows.
QString programList(const QString& year, const QString& depId, const QString& depyrCode,
                    const QString* programId) {
    QString sql =
        QStringLiteral("select a.rule_year,a.depyr_code,b.program_seq, a.program_id, "
                       "b.program_type_id, b.program_name, b.program_engname,  a.program_credit, "
                       "b.program_must_sele,b.program_memo,b.program_engmemo,b.program_note, "
                       "b.program_dep_id,b.unit_level,g.program_n,g.program_m  from  "
                       "(select rule_year, program_id, dep_id ,depyr_code, program_credit from "
                       "tavo_dbase..rule_program_basic union  select  rule_year, program_id, "
                       "class_id,depyr_code,program_credit from  tavo_dbase..rule_college_use r "
                       ") as a left outer join   tavo_dbase..rule_program_basic b   (nolock)  on  "
                       "a.rule_year=b.rule_year and a.program_id=b.program_id  left join  "
                       "tavo_dbase..sub_class as d  (nolock)  on  a.dep_id=d.class_id left join  "
                       "( select  e.rule_year,e.dep_id, e.depyr_code,e.program_n, e.program_m, "
                       "f.program_id from  tavo_dbase..rule_program_selmas e  (nolock) LEFT OUTER "
                       "JOIN  tavo_dbase..rule_program_seldet f  (nolock)  ON "
                       "e.rule_year=f.rule_year and e.program_selmas_id = f.program_selmas_id) as "
                       "g  on a.rule_year=g.rule_year and a.dep_id=g.dep_id and "
                       "a.depyr_code=g.depyr_code and a.program_id=g.program_id  where "
                       "a.rule_year='") %
        q(year) % QStringLiteral("' and   a.dep_id='") % q(depId) %
        QStringLiteral("' and   a.depyr_code='") % q(depyrCode) % QStringLiteral("'");
    // A null pointer means all programs. A given id, even an empty one, adds an exact-match
    // filter, and this filter must be appended before the ORDER BY below.
    if (programId)
        sql += QStringLiteral(" and a.program_id='") % q(*programId) % QStringLiteral("'");
    sql +=
        QStringLiteral(" order   by   d.college,d.dep_level,a.dep_id,a.depyr_code,b.program_seq");
    return sql;
}

// Only the year is passed through trim_spaces; depId and depyrCode are quoted exactly as given.
QString ruleDefinition(const QString& year, const QString& depId, const QString& depyrCode) {
    return QStringLiteral("select rule_year, dep_id, bs_must_credit, bs_general_credit, "
                          "gc_must_credit, gc_sport_credit, ep_must_credit, ep_sele_credit, "
                          "graduate_credit, convert(varchar(8000),rule_memo) as rule_memo, "
                          "convert(varchar(8000),rule_engmemo) as rule_engmemo,  "
                          "create_date, update_date  from tavo_dbase..rule_basic_definition  "
                          "where rule_year='") +
           q(trim_spaces(year)) + QStringLiteral("' and dep_id='") + q(depId) +
           QStringLiteral("' and   depyr_code='") + q(depyrCode) + QStringLiteral("'");
}

// Rows without a prerequisite name are dropped by the WHERE clause. The rows are sorted by
// pre_type, but preSubjectsText regroups them by type itself.
QString preSubjects(const SubjectKey& key) {
    return QStringLiteral(
               "select b.rule_year, a.dep_id, f.depyr_code,e.short_name, b.program_type_id, "
               "a.program_id, b.program_name , a.program_credit, b.general_id , b.program_seq, "
               "c.subject_sysno,d.subject_id, d.subject_name, c.subject_seq, d.subject_credit, "
               "b.program_must_sele, f.pre_subject_sysno,f.pre_type, f.pre_subject_name,f.pre_seq "
               "from ( select rule_year, program_id,dep_id ,depyr_code,program_credit from "
               "tavo_dbase..rule_program_basic union select rule_year, "
               "program_id,class_id,depyr_code,program_credit from tavo_dbase..rule_college_use ) "
               "as a left outer join tavo_dbase..rule_program_basic b on a.program_id=b.program_id "
               "and a.rule_year=b.rule_year and a.dep_id=b.dep_id and a.depyr_code=b.depyr_code "
               "left join tavo_dbase..rule_program_relation as c on a.program_id = c.program_id "
               "and "
               "a.dep_id=c.dep_id and a.rule_year=c.rule_year and a.depyr_code=c.depyr_code left "
               "join tavo_dbase..rule_subject AS d ON c.rule_year=d.rule_year and c.subject_sysno "
               "= "
               "d.subject_sysno left join tavo_dbase..sub_class as e on a.dep_id=e.class_id LEFT "
               "OUTER JOIN ( select rsp.ident as pre_seq, rsp.rule_year, rsp.dep_id, "
               "rsp.depyr_code, rsp.program_id,rsp.subject_sysno,rsp.pre_type, "
               "rsp.pre_subject_sysno , sb2.subject_name as pre_subject_name from ( select "
               "dpre.ident ,pre.rule_year, pre.dep_id, pre.depyr_code,pre.program_id , "
               "dpre.subject_sysno, dpre.pre_type, dpre.pre_subject_sysno from ( select rule_year, "
               "dep_id, depyr_code,program_id from tavo_dbase..rule_subject_previous union select "
               "rule_year, class_id,depyr_code, program_id from tavo_dbase..rule_college_use ) as "
               "pre right join tavo_dbase..rule_subject_previous as dpre on "
               "pre.rule_year=dpre.rule_year and pre.program_id=dpre.program_id ) as rsp join "
               "tavo_dbase..rule_subject sb2 ON rsp.rule_year=sb2.rule_year and "
               "rsp.pre_subject_sysno = sb2.subject_sysno ) as f on c.rule_year=f.rule_Year and "
               "c.dep_id=f.dep_id and c.depyr_code=f.depyr_code and c.program_id=f.program_id and "
               "c.subject_sysno=f.subject_sysno where f.pre_subject_name is not null AND "
               "a.rule_year='") %
           q(key.rule_year) % QStringLiteral("' and a.dep_id='") % q(key.dep_id) %
           QStringLiteral("' and a.depyr_code='") % q(key.depyr_code) %
           QStringLiteral("' and a.program_id='") % q(key.program_id) %
           QStringLiteral("' and c.subject_sysno='") % q(key.subject_sysno) %
           QStringLiteral("' order by f.pre_type");
}

// All five key fields must match exactly. The result lists one row per subject group link, ordered
// by program, subject and group id.
QString subjectGroups(const SubjectKey& key) {
    return QStringLiteral(
               "SELECT a.ident,a.rule_year ,a.program_id ,b.program_name ,a.subject_sysno "
               ",c.subject_name , a.subject_group_id,d.subject_group_name,a.ident as d_ident FROM "
               "[TAVO_DBASE].[dbo].[rule_program_subject_group] as a join "
               "tavo_dbase..rule_program_basic as b on a.program_id=b.program_id join "
               "tavo_dbase..rule_subject as c on a.subject_sysno=c.subject_sysno join "
               "tavo_dbase..rule_subject_group as d on a.subject_group_id=d.subject_group_id where "
               "a.rule_year='") %
           q(key.rule_year) % QStringLiteral("' and a.dep_id='") % q(key.dep_id) %
           QStringLiteral("' and a.depyr_code='") % q(key.depyr_code) %
           QStringLiteral("' and a.program_id='") % q(key.program_id) %
           QStringLiteral("' and a.subject_sysno='") % q(key.subject_sysno) %
           QStringLiteral("' order by a.program_id,a.subject_sysno,a.subject_group_id");
}

// Returns all columns of the matching config rows; graduateCreditFrom reads only ITEM_VALUE from
// the first row.
QString graduateCreditSetting() {
    return QStringLiteral("SELECT * FROM TAVO_DBASE..SUBJSELE_CONFIG  WHERE "
                          "ITEM_NAME = '學程課規最低畢業學分設定'");
}

// With no rows the default is returned without touching the cursor.
QString graduateCreditFrom(Dataset& rows) {
    if (rows.recordCount() == 0)
        return defaultGraduateCredit;
    rows.first();
    // Only the first row counts; any further rows are ignored.
    const QString value = trim_spaces(rows.fieldText(QStringLiteral("ITEM_VALUE")));
    // An empty value starts as false, so a blank setting falls back to the default.
    bool digitsOnly = !value.isEmpty();
    for (const QChar c : value)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    bool ok = false;
    // The digit check rejects signs and inner spaces before toInt runs. For example, "0130" gives
    // 130, "-5" and "12a" give the default, "0" fails the credits > 0 test, and a digit string too
    // long for an int fails ok.
    const int credits = digitsOnly ? value.toInt(&ok) : 0;
    return ok && credits > 0 ? QString::number(credits) : defaultGraduateCredit;
}

QString preSubjectsText(Dataset& rows) {
    QString prerequisites;
    QString backgrounds;
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString name = rows.fieldText(QStringLiteral("pre_subject_name"));
        // Any pre_type other than exactly "*", including an empty one, counts as a background
        // subject.
        if (rows.fieldText(QStringLiteral("pre_type")) == QLatin1String("*"))
            prerequisites += QStringLiteral("*") % name % QStringLiteral("/");
        else
            backgrounds += QStringLiteral("#") % name % QStringLiteral("/");
    }
    QString text = prerequisites + backgrounds;
    // Removes the trailing "/" that the last entry added. With no rows the text is empty and chop
    // leaves it empty.
    text.chop(1);
    return text;
}

// The `before` text is joined to the column text with no separator. For example, before "A1" and
// column "X" give "A1X", and two such rows give "A1X/B2Y". With no rows the result is an empty
// string.
QString slashed(Dataset& rows, const QString& column, const QString& before) {
    QStringList parts;
    for (rows.first(); !rows.eof(); rows.next())
        parts << (before.isEmpty() ? QString() : rows.fieldText(before)) % rows.fieldText(column);
    return parts.join(QLatin1Char('/'));
}

} // namespace kegui::unitsql

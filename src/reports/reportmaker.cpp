/*
 * Builds a planning unit's two report documents. The detail sheet is laid out over the rows of a
 * detail query. The summary's lines are composed in code, stored in a scratch table and read back
 * for layout. Each print first copies its ReportUnit into m_unit, then fills the texts of
 * frxReport1 or frxReport2, which keep their values between prints. A detail print installs a
 * per-row hook on q_det_prt for the whole layout and removes it on return; detailDate is a
 * separate step that callers run first. The helpers share the TDM datasets q_tmp, q_tmp1 and
 * q_tmp2, so each query replaces whatever those held.
 */
#include "reportmaker.h"

#include "data/dm.h"
#include "data/textutil.h"
#include "data/unitstatements.h"

#include <QDate>

namespace kegui {

namespace {

// Printed as the title line of both templates.
const QString university = QStringLiteral("國  立  翠  峰  大  學");
// Group header for a row whose subject_m is not "0"; the bracketed fields are filled from the
// current row when the template expands the memo.
const QString groupLine =
    QStringLiteral("**以下科目[frxDBDataset1.\"subject_n\"]選[frxDBDataset1."
                   "\"subject_m\"]至少需修習([frxDBDataset1.\"least_credit\"])學分");
// Group header for rows whose subject_m is "0": only the least credit is named.
const QString creditsOnlyLine =
    QStringLiteral("**以下科目至少需修習([frxDBDataset1.\"least_credit\"])學分");

// The server's date text yy/mm/dd read as a date, the century chosen within
// fifty years of today, written yyyy/mm/dd.
QString fullDate(const QString& serverDate) {
    // Input that does not split into exactly three slash-separated parts is returned trimmed and
    // otherwise unchanged.
    const QStringList parts = serverDate.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return serverDate.trimmed();
    // If the current year were 2030, the pivot would be 1980. Then "24" first gives 1924, which is
    // below the pivot and becomes 2024, while "85" gives 1985 and stays.
    const int pivot = QDate::currentDate().year() - 50;
    int year = pivot / 100 * 100 + parts[0].toInt();
    if (year < pivot)
        year += 100;
    // A month or day that is out of range, or that reads as 0 because it is not numeric, makes the
    // date invalid, and the trimmed input is returned instead.
    const QDate date(year, parts[1].toInt(), parts[2].toInt());
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : serverDate.trimmed();
}

// The lines of a memo as the editor shows them: none for an empty memo.
QStringList memoLines(const QString& text) {
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // A trailing newline would otherwise leave an empty last line: "a\nb\n" yields a and b, while
    // "\n" yields one empty line.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Wraps a value in single quotes for use as a literal in the statements built below.
QString ctx(const QString& value) {
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// Takes the row hook off q_det_prt when a detail print ends.
struct HookRemoval {
    Dataset& rows;
    // Because the removal runs in the destructor, it happens however detail leaves, and only after
    // prepare has built the returned document. The hook is therefore active through both layout
    // passes and for no later move of q_det_prt.
    ~HookRemoval() { rows.setAfterScroll({}); }
};

} // namespace

// The default describers both run on q_tmp1, so each call replaces what q_tmp1 held; ReportPage
// assigns its own describers over these.
ReportMaker::ReportMaker(TDM& dm)
    : dm(dm) {
    // The statements the subject sheet's describers send, without touching
    // the sheet.
    describePrerequisites = [this](const SubjectKey& key) {
        this->dm.runQuery(this->dm.q_tmp1, unitsql::preSubjects(key));
        return unitsql::preSubjectsText(this->dm.q_tmp1);
    };
    describeGroups = [this](const SubjectKey& key) {
        this->dm.runQuery(this->dm.q_tmp1, unitsql::subjectGroups(key));
        return unitsql::slashed(this->dm.q_tmp1, QStringLiteral("subject_group_name"));
    };
}

// Runs on every move of q_det_prt during a detail print, so Memo13, Memo25 and Memo2 describe
// whichever row the template is laying out.
void ReportMaker::q_det_prtAfterScroll() {
    Dataset& rows = dm.q_det_prt;
    const SubjectKey key = SubjectKey::at(rows);
    frxReport1.Memo13 = describePrerequisites(key);
    frxReport1.Memo25 = describeGroups(key);
    // Exactly "0" picks the credits-only header; any other text, an empty one included, picks the
    // n-choose-m group line.
    frxReport1.Memo2 = rows.fieldText(QStringLiteral("subject_m")) != QStringLiteral("0")
                           ? groupLine
                           : creditsOnlyLine;
}

// Builds the detail rows of one program in the current unit. The unit's own programs and the
// programs it uses from a college are unioned, then joined to their subjects, selection groups and
// subject-use entries. A must_sele of 必 in the use table overrides the relation's value. Subject
// and memo texts join their English form after a CR LF. Rows are ordered by college, department
// level, group sequence and group id, then subject sequence, so the subjects of one group stay
// together.
QString ReportMaker::detailStatement(const QString& programId) const {
    return QStringLiteral(
               "select a.rule_year,a.program_id,a.dep_id ,a.depyr_code,e.short_name, "
               "a.program_credit, b.general_id, b.program_type_id, b.program_name "
               ",b.program_engname, c.ident as rel_ident , c.subject_sysno, c.subject_level, "
               "c.subject_seme, case when k.must_sele='必' then k.must_sele else "
               "c.subject_must_sele end as subject_must_sele, c.subject_seq, c.subject_note, "
               "d.subject_id, d.subject_name+char(13)+char(10)+d.subject_engname as subject_name, "
               "d.subject_credit, d.dep_id as subj_dep, d.ident as subj_ident, "
               "b.program_must_sele, "
               "b.program_memo+char(13)+char(10)+char(13)+char(10)+b.program_engmemo as "
               "program_memo,b.program_seq,b.program_note,b.unit_level , h.subject_selmas_id, "
               "h.subject_n, h.subject_m, h.least_credit ,h.seq from( select "
               "rule_year,program_id,dep_id ,depyr_code,program_credit from "
               "tavo_dbase..rule_program_basic union select "
               "rule_year,program_id,class_id,depyr_code,program_credit from "
               "tavo_dbase..rule_college_use r ) as a left outer join "
               "tavo_dbase..rule_program_basic b (nolock) on a.rule_year=b.rule_year and "
               "a.program_id=b.program_id LEFT JOIN tavo_dbase..rule_program_relation as c "
               "(nolock) on a.rule_year=c.rule_year and a.dep_id=c.dep_id and "
               "a.depyr_code=c.depyr_code and a.program_id = c.program_id lEFT JOIN "
               "tavo_dbase..rule_subject AS d (nolock) ON c.rule_year=d.rule_year and "
               "c.subject_sysno = d.subject_sysno left join tavo_dbase..sub_class as e (nolock) "
               "on a.dep_id=e.class_id left join (select f.rule_year, f.dep_id,f.depyr_code, "
               "f.program_id , f.subject_selmas_id, dsel.subject_sysno,f.subject_n, "
               "f.subject_m,f.least_credit ,f.seq from ( select usel.rule_year, "
               "usel.dep_id,usel.depyr_code, usel.program_id, "
               "msel.subject_selmas_id,msel.subject_n, msel.subject_m, "
               "msel.least_credit,msel.seq from ( select rule_year, "
               "dep_id,depyr_code,program_id from tavo_dbase..rule_subject_selmas union select "
               "rule_year, class_id,depyr_code ,program_id from tavo_dbase..rule_college_use) as "
               "usel join tavo_dbase..rule_subject_selmas msel (nolock) on "
               "usel.rule_year=msel.rule_year and usel.program_id=msel.program_id ) as f join "
               "tavo_dbase..rule_subject_seldet as dsel (nolock) on f.rule_year=dsel.rule_year "
               "and f.subject_selmas_id=dsel.subject_selmas_id ) as h on "
               "a.rule_year=h.rule_year and a.dep_id=h.dep_id and a.depyr_code=h.depyr_code and "
               "a.program_id=h.program_id and c.subject_sysno=h.subject_sysno left join "
               "tavo_dbase..rule_program_subject_use as k on a.rule_year=k.rule_year and "
               "a.depyr_code=k.use_depyr_code and a.program_id=k.program_id and "
               "d.subject_sysno=k.subject_sysno where a.rule_year=") +
           ctx(m_unit.rule_year) + QStringLiteral(" and a.dep_id=") + ctx(m_unit.dep_id) +
           QStringLiteral(" and a.depyr_code=") + ctx(m_unit.depyr_code) +
           QStringLiteral(" and c.program_id=") + ctx(quote_sql_text(programId)) +
           QStringLiteral(" order by e.college,e.dep_level,h.seq,h.subject_selmas_id "
                          ",c.subject_seq,c.subject_must_sele");
}

// Sets the title, heading and planner lines from the unit kind and class letter. A 院 unit that is
// not an IS class gets a college-wide heading. A 系 unit, or any IS class, gets the year and
// program name plus a planning-unit line. For any other kind these texts keep their values from
// the previous print.
void ReportMaker::detailHeadings(const QString& programName) {
    const UnitNames unit = m_unit.names;
    const QString kind = m_unit.unit_kind;
    const bool is = m_unit.s1_class == QStringLiteral("IS");
    const QString college = unit.college;
    const QString dep = unit.department;
    const QString cls = unit.unitClass;
    if (kind == QStringLiteral("院") && !is) {
        frxReport1.Memo23 = university;
        frxReport1.Memo1 = trim_spaces(dep) + QStringLiteral("基礎學程及跨院系所") +
                           m_unit.rule_year + QStringLiteral("學年度學程規劃表");
        frxReport1.Memo14 = QStringLiteral("一、") + programName;
    } else if (kind == QStringLiteral("系") || is) {
        frxReport1.Memo23 = university;
        frxReport1.Memo1 = m_unit.rule_year + QStringLiteral("學年度") + programName;
        const QString planner = QStringLiteral("一、規劃單位:");
        // The cases are tried in order: a current row at college level names the college; an IS
        // class of a college names department and class; a class name containing the department
        // names the class alone; otherwise the department is prefixed, plus the college for class
        // type G. unit_level comes from the row q_det_prt is on.
        if (dm.q_det_prt.fieldText(QStringLiteral("unit_level")) == QStringLiteral("院") && !is)
            frxReport1.Memo14 = planner + college;
        else if (kind == QStringLiteral("院") && is)
            frxReport1.Memo14 = planner + trim_spaces(dep) + trim_spaces(cls);
        else if (cls.contains(dep))
            frxReport1.Memo14 = planner + trim_spaces(cls);
        else if (unit.classType != QStringLiteral("G"))
            frxReport1.Memo14 = planner + dep + trim_spaces(cls);
        else
            frxReport1.Memo14 = planner + college + dep + trim_spaces(cls);
    }
}

// The date comes from the database server; convert style 11 yields yy/mm/dd text, which fullDate
// expands to four-digit years.
void ReportMaker::detailDate() {
    dm.runQuery(dm.q_tmp, QStringLiteral("select convert(char(10),getdate(),11) as prt_date"));
    frxReport1.Memo20 = fullDate(dm.q_tmp.fieldText(QStringLiteral("prt_date")));
}

report::Document ReportMaker::detail(const ReportUnit& unit, const QString& choice,
                                     QString* statementSent) {
    m_unit = unit;
    const QString trimmed = trim_spaces(choice);
    // A choice "P01:Name" gives id P01 and name Name. Without a colon the id is empty, and since
    // colon is then -1, mid(0) makes the whole text the name.
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    const QString programId = colon < 0 ? QString() : trimmed.left(colon);
    const QString programName = trimmed.mid(colon + 1);

    const QString statement = detailStatement(programId);
    // The row hook runs on every move over the rows, in both layout passes.
    dm.q_det_prt.setAfterScroll([this] { q_det_prtAfterScroll(); });
    // Declared after the hook is set, so its destructor clears the hook on every return path, and
    // also during unwinding if a call below throws.
    const HookRemoval removal{dm.q_det_prt};
    dm.runQuery(dm.q_det_prt, statement);
    if (statementSent)
        *statementSent = statement;

    // detailHeadings and the credit line read fields of the current row, so the query has to be
    // open before this point.
    detailHeadings(programName);
    frxReport1.lab_prt_data = QStringLiteral("列印日期:");
    const QString creditLine = QStringLiteral("二、依重要相關事項，修滿下列科目達");
    // The untrimmed choice is tested, so the program name matches anywhere in the text. For that
    // program in a 院 unit, the credit is the college-wide min~max from q_tmp2; otherwise it is the
    // current row's program_credit.
    if (choice.contains(QStringLiteral("基礎科學學程")) &&
        m_unit.unit_kind == QStringLiteral("院")) {
        dm.runQuery(dm.q_tmp2,
                    QStringLiteral("SELECT min(program_credit) AS min_credit,max(program_credit) "
                                   "as max_credit FROM TAVO_DBASE..rule_college_use where "
                                   "rule_year=") +
                        ctx(m_unit.rule_year) + QStringLiteral(" and college_depyr_code=") +
                        ctx(m_unit.depyr_code) +
                        QStringLiteral(" and right(program_id,7)=00000001"));
        frxReport1.Memo15 = creditLine + dm.q_tmp2.fieldText(QStringLiteral("min_credit")) +
                            QLatin1Char('~') + dm.q_tmp2.fieldText(QStringLiteral("max_credit")) +
                            QStringLiteral("學分，完成本學程");
    } else {
        frxReport1.Memo15 = creditLine + dm.q_det_prt.fieldText(QStringLiteral("program_credit")) +
                            QStringLiteral("學分，完成本學程");
    }

    frxReport1.headings = {
        QStringLiteral("三、科目名稱"), QStringLiteral("必選修"),   QStringLiteral("學分"),
        QStringLiteral("年級"),         QStringLiteral("學期"),     QStringLiteral("*先修/#背景"),
        QStringLiteral("課群/學群"),    QStringLiteral("科目代碼"), QStringLiteral("備註")};
    frxReport1.Memo16 = QStringLiteral("系所主管：");
    frxReport1.Memo17 = QStringLiteral("院　　長：");
    frxReport1.Memo19 = QStringLiteral("四、重要相關事項");
    // Starting value of the group header; the row hook replaces it on each move during layout.
    frxReport1.Memo2 = groupLine;

    return frxReport1.prepare(dm.q_det_prt);
}

// The unit filter used by the summary statements, built from the three context keys of m_unit.
QString ReportMaker::unitWhere() const {
    return QStringLiteral("rule_year=") + ctx(m_unit.rule_year) + QStringLiteral(" and dep_id=") +
           ctx(m_unit.dep_id) + QStringLiteral(" and depyr_code=") + ctx(m_unit.depyr_code);
}

// Lists the unit's programs with the given must/elective mark and type id, ordered by program
// sequence, then id.
QString ReportMaker::programsByType(const QString& must, const QString& type) const {
    return QStringLiteral("select * from tavo_dbase..rule_program_basic where ") + unitWhere() +
           QStringLiteral(" and program_must_sele=") + ctx(must) +
           QStringLiteral(" and program_type_id=") + ctx(type) +
           QStringLiteral(" order by program_seq, program_id");
}

// Each row becomes an indented item "n.name(credit學分)", with the note appended in brackets when
// withNote is set and the note is non-empty. With creditRange, each row named 基礎科學學程 runs its own
// query on q_tmp2, and the credit becomes min~max. An empty result gives an empty list.
QStringList ReportMaker::programItems(const QString& sql, bool withNote, bool creditRange) {
    dm.runQuery(dm.q_tmp, sql);
    QStringList items;
    // The counter advances together with the dataset, so the numbers follow row order: three rows
    // give items 1., 2. and 3.
    for (int i = 1; !dm.q_tmp.eof(); ++i, dm.q_tmp.next()) {
        const QString name = dm.q_tmp.fieldText(QStringLiteral("program_name"));
        QString credit = dm.q_tmp.fieldText(QStringLiteral("program_credit"));
        if (creditRange && name == QStringLiteral("基礎科學學程")) {
            dm.runQuery(
                dm.q_tmp2,
                QStringLiteral("SELECT min(program_credit) AS min_credit,max(program_credit) "
                               "as max_credit FROM TAVO_DBASE..rule_college_use where "
                               "rule_year=") +
                    ctx(m_unit.rule_year) + QStringLiteral(" and college_depyr_code=") +
                    ctx(m_unit.depyr_code) + QStringLiteral(" and right(program_id,7)=00000001"));
            credit = dm.q_tmp2.fieldText(QStringLiteral("min_credit")) + QLatin1Char('~') +
                     dm.q_tmp2.fieldText(QStringLiteral("max_credit"));
        }
        QString item = QStringLiteral("　　") + QString::number(i) + QLatin1Char('.') + name +
                       QLatin1Char('(') + credit + QStringLiteral("學分)");
        const QString note = dm.q_tmp.fieldText(QStringLiteral("program_note"));
        if (withNote && !note.isEmpty())
            item += QLatin1Char('[') + note + QLatin1Char(']');
        items << item;
    }
    return items;
}

// The sections depend on the rule year. Up to 105, section two lists type 3 programs; above 105 it
// lists type 4. From 110 on, section three adds type 3 and the notes become section four. So 107
// gives two sections with notes as three, and 112 gives three with notes as four. A non-numeric
// year reads as 0.
void ReportMaker::composeCollege(QStringList& text) {
    const int year = m_unit.rule_year.toInt();
    frxReport2.Memo7 = university;
    frxReport2.Memo1 = trim_spaces(m_unit.names.department) +
                       QStringLiteral("基礎學程及跨領域學程") + m_unit.rule_year +
                       QStringLiteral("學年度學程規劃表");
    text << QStringLiteral("一、本院基礎學程");
    text << programItems(programsByType(QStringLiteral("必"), QStringLiteral("1")), false, true);
    if (year <= 105) {
        text << QStringLiteral("二、專業選修學程");
        text << programItems(programsByType(QStringLiteral("選"), QStringLiteral("3")), false,
                             true);
    } else {
        text << QStringLiteral("二、跨領域學程");
        text << programItems(programsByType(QStringLiteral("選"), QStringLiteral("4")), false,
                             true);
    }
    if (year >= 110) {
        text << QStringLiteral("三、專業選修學程");
        text << programItems(programsByType(QStringLiteral("選"), QStringLiteral("3")), false,
                             true);
    }
    text << (year <= 109 ? QStringLiteral("三、重要相關事項") : QStringLiteral("四、重要相關事項"));
    const RuleBasics basic = m_unit.basics;
    // Each memo adds its lines; an empty memo adds none.
    text << memoLines(basic.memo);
    text << memoLines(basic.engMemo);
}

// Composes the summary of a 系 unit or an IS class. In order it writes minimum graduation credits,
// required programs, an optional numbered elective line, the elective programs, general-education
// credits by rule year, and the memos.
void ReportMaker::composeDepartment(QStringList& text) {
    const UnitNames names = m_unit.names;
    const RuleBasics basic = m_unit.basics;
    const QString year = m_unit.rule_year;
    const QString kind = m_unit.unit_kind;
    const bool is = m_unit.s1_class == QStringLiteral("IS");
    const bool g = names.classType == QStringLiteral("G");
    const QString college = trim_spaces(names.college);
    const QString dep = trim_spaces(names.department);
    const QString cls = trim_spaces(names.unitClass);
    const QString plan = QStringLiteral("學年度學程規劃表");

    frxReport2.Memo7 = university;
    // The title drops the department when the class name already contains it; otherwise class type
    // G adds the college in front.
    if (names.unitClass.contains(names.department))
        frxReport2.Memo1 = cls + year + plan;
    else
        frxReport2.Memo1 = (g ? college : QString()) + dep + cls + year + plan;

    // Who the lines speak of: the bachelor class, or the unit and class of an IS class.
    const QString bachelor = QStringLiteral("本系學士班") + (g ? cls : QString());
    const QString unit =
        is ? QString(QStringLiteral("本") + kind + (g ? dep : QString()) + cls) : bachelor;

    const QString credit = basic.graduateCredit;
    // Outside IS classes, a graduation credit of "0" prints a blank where the number would go.
    if (!is && credit == QStringLiteral("0"))
        text << QStringLiteral("一、") + unit + QStringLiteral("最低畢業學分數  學分");
    else
        text << QStringLiteral("一、") + unit + QStringLiteral("最低畢業學分數") + credit +
                    QStringLiteral("學分");

    // A mustCredit of "0" prints the required-credit line with a blank; any other value prints the
    // major line with no number.
    if (basic.mustCredit == QStringLiteral("0"))
        text << QStringLiteral("二、") + unit +
                    QStringLiteral("必修學分數至少  學分，由以下學程組成");
    else
        text << QStringLiteral("二、") + unit + QStringLiteral("主修領域(major)，由以下學程組成");

    const QStringList required = programItems(
        QStringLiteral(
            "select a.rule_year, a.dep_id ,a.depyr_code , a.program_id , b.program_name, "
            "a.program_credit ,b.program_must_sele,b.program_note from ( select rule_year, dep_id "
            ",depyr_code,program_id,program_credit from tavo_dbase..rule_program_basic union "
            "select rule_year, class_id , depyr_code, program_id,program_credit from "
            "tavo_dbase..rule_college_use r ) as a left outer join tavo_dbase..rule_program_basic "
            "b on a.rule_year=b.rule_year and a.program_id=b.program_id where a.rule_year=") +
            ctx(year) + QStringLiteral(" and a.dep_id=") + ctx(m_unit.dep_id) +
            QStringLiteral(" and a.depyr_code=") + ctx(m_unit.depyr_code) +
            QStringLiteral(
                " and b.program_must_sele='必' order by b.unit_level desc,b.program_seq, "
                "a.program_id"),
        true, false);
    text << required;

    // Only the first selection-group row of the unit is read for n and m. With no row, hasGroup is
    // false and plain is true whatever the field reads return.
    dm.runQuery(dm.q_tmp1, QStringLiteral("select * from tavo_dbase..rule_program_selmas where ") +
                               unitWhere());
    const bool hasGroup = !dm.q_tmp1.eof();
    const QString n = dm.q_tmp1.fieldText(QStringLiteral("program_n"));
    const QString m = dm.q_tmp1.fieldText(QStringLiteral("program_m"));
    const double nValue = dm.q_tmp1.fieldDouble(QStringLiteral("program_n"));
    const double mValue = dm.q_tmp1.fieldDouble(QStringLiteral("program_m"));
    // plain means no group rule is printed: there is no group, or n and m are both 0 or both 1.
    // For n=3 and m=2 the rule text is appended.
    const bool plain = !hasGroup || (nValue == 0 && mValue == 0) || (nValue == 1 && mValue == 1);
    const QString rule = QStringLiteral("(1~") + n + QStringLiteral("專業選修學程") +
                         number_to_chinese(nValue) + QStringLiteral("選") +
                         number_to_chinese(mValue) + QLatin1Char(')');
    const QString electives = QStringLiteral("專業選修學程");

    // The elective line continues the numbering as item 3 only when exactly two required items
    // were listed. IS classes name their own unit and never get the rule text.
    if (required.size() == 2) {
        if (is)
            text << QStringLiteral("　　3.") + unit + electives;
        else if (!plain)
            text << QStringLiteral("　　3.") + bachelor + electives + rule;
        else if (!hasGroup && !g)
            text << QStringLiteral("    3.") + bachelor + electives;
        else
            text << QStringLiteral("　　3.") + bachelor + electives;
    }
    const QString depText = names.department;
    // With exactly three required items, the rule becomes item 4, but only for departments whose
    // name contains one of these four names.
    if (required.size() == 3 &&
        (depText.contains(QStringLiteral("運休系")) || depText.contains(QStringLiteral("臨諮系")) ||
         depText.contains(QStringLiteral("歷史系")) || depText.contains(QStringLiteral("經濟系"))))
        text << QStringLiteral("　　4.本系學士班專業選修學程") + rule;

    text << QStringLiteral("三、") + unit + electives;
    text << programItems(
        QStringLiteral(
            "select * from tavo_dbase..rule_program_basic as a (nolock) left join "
            "tavo_dbase..rule_program_selmas as b (nolock) on a.rule_year=b.rule_year and "
            "a.dep_id=b.dep_id and a.depyr_code=b.depyr_code left join "
            "tavo_dbase..rule_program_seldet as c (nolock) on b.rule_year=c.rule_year and "
            "b.program_selmas_id=c.program_selmas_id and a.program_id=c.program_id where "
            "a.rule_year=") +
            ctx(year) + QStringLiteral(" and a.dep_id=") + ctx(m_unit.dep_id) +
            QStringLiteral(" and a.depyr_code=") + ctx(m_unit.depyr_code) +
            QStringLiteral(" and a.program_must_sele='選' order by c.program_selmas_id desc "
                           ",a.program_seq"),
        true, false);

    const int ruleYear = year.toInt();
    const QString general = basic.generalCredit;
    // The general-education line has three forms: rule years up to 101, 102 to 105, and 106 on. A
    // non-numeric year reads as 0 and takes the first form.
    if (ruleYear <= 101)
        text << QStringLiteral("四、通識") + general + QStringLiteral("學分(含體育)");
    else if (ruleYear <= 105)
        text << QStringLiteral("四、校核心課程") + general +
                    QStringLiteral(
                        " 學分(語文9學分、體育4學分、服務學習2學分、選修核心課程28學分)");
    else
        text << QStringLiteral("四、校核心課程") + general +
                    QStringLiteral(" 學分(語文9學分、資訊科技2學分、體育4學分、服務學習2學分、"
                                   "選修核心課程20學分)");

    text << QStringLiteral("五、重要相關事項");
    text << memoLines(basic.memo);
    text << memoLines(basic.engMemo);
}

// Composes the lines, then stores and lays them out in one step; ReportPage calls the two steps
// separately so it can log the text in between.
report::Document ReportMaker::summary(const ReportUnit& unit) {
    return summaryDocument(summaryText(unit));
}

QStringList ReportMaker::summaryText(const ReportUnit& unit) {
    m_unit = unit;
    // Unlike the detail sheet, the summary shows the server's yy/mm/dd text as returned, without
    // fullDate.
    dm.runQuery(dm.q_tmp, QStringLiteral("select convert(char(10),getdate(),11) as prt_date"));
    frxReport2.lab_prt_data = QStringLiteral("列印日期：");
    frxReport2.Memo20 = dm.q_tmp.fieldText(QStringLiteral("prt_date"));

    frxReport2.Memo1Stretch = true;
    frxReport2.Memo1.clear();
    // The text opens with one empty line, stored as the first scratch row. If the unit kind is
    // neither 院 nor 系 and the class is not IS, only that line is returned.
    QStringList text{QString()};
    const bool is = m_unit.s1_class == QStringLiteral("IS");
    if (m_unit.unit_kind == QStringLiteral("院") && !is)
        composeCollege(text);
    else if (m_unit.unit_kind == QStringLiteral("系") || is)
        composeDepartment(text);
    return text;
}

report::Document ReportMaker::summaryDocument(const QStringList& text) {
    frxReport2.Memo16 = QStringLiteral("系所主管：");
    frxReport2.Memo17 = QStringLiteral("院　　長：");

    // The unit's scratch rows are replaced and read back in one transaction
    // that holds the table, so that two prints of the same unit, from any
    // clients, follow one another and each reads exactly its own lines.
    const QString unitKeys = QStringLiteral("dep_id=") + ctx(m_unit.dep_id) +
                             QStringLiteral(" and depyr_code=") + ctx(m_unit.depyr_code);
    // After each statement, any error rolls back the transaction and ends the batch, so the delete
    // and the inserts are kept only all together.
    const QString guard = QStringLiteral(" IF (@@ERROR<>0) BEGIN ROLLBACK TRANSACTION RETURN END ");
    QString batch =
        QStringLiteral("BEGIN TRANSACTION delete tavo_dbase..rule_prt_tmp with (tablockx) where ") +
        unitKeys + guard;
    // Each line is right-trimmed, escaped for SQL, trimmed again and quoted. The lines are
    // inserted in order, and the final select returns them ordered by ident.
    for (const QString& line : text)
        batch += QStringLiteral("insert tavo_dbase..rule_prt_tmp (dep_id,depyr_code,prt_memo) "
                                "values(") +
                 ctx(m_unit.dep_id) + QLatin1Char(',') + ctx(m_unit.depyr_code) + QLatin1Char(',') +
                 ctx(trim_spaces(escape_sql_text(rtrim_spaces(line)))) + QLatin1Char(')') + guard;
    // The select runs before COMMIT, so it reads the rows just inserted while the table lock is
    // still held.
    batch += QStringLiteral("select * from tavo_dbase..rule_prt_tmp where ") + unitKeys +
             QStringLiteral(" order by ident COMMIT TRANSACTION");
    dm.runQuery(dm.q_prt, batch);
    // q_prt holds the rows read back, one per composed line, and frxReport2 lays them out.
    return frxReport2.prepare(dm.q_prt);
}

} // namespace kegui

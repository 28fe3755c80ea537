/*
 * Keeps, for one subject of a college program, the departments and classes where it is a required
 * course. The sheet opens from a button on the subject-detail sheet and copies that sheet's
 * subject. It then fills two check lists: advl3 with the departments that rule_college_use ties to
 * the program, and adv with the rows already stored in rule_program_subject_use. Ticking rows in
 * advl3 and saving inserts them, and ticking rows in adv and deleting removes them; after each
 * change adv is reloaded and the subject sheet's usage summary is rewritten. The program id
 * reaches the hidden field use_program_id through the subject sheet's programShown signal.
 */
#include "subjectusepage.h"

#include "data/dm.h"
#include "data/session.h"
#include "data/textutil.h"
#include "rules/subjectdetailpage.h"
#include "widgets/colorbutton.h"
#include "widgets/guarded.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStringBuilder>
#include <QVBoxLayout>

namespace kegui {
namespace {

// Every session or widget value spliced into the SQL text below passes through quote_sql_text
// before it is placed between single quotes.
QString q(const QString& text) {
    return quote_sql_text(text);
}

// Background colour of the three action buttons.
const QColor yellow(255, 255, 0);

} // namespace

SubjectUsePage::SubjectUsePage(TDM& dm, Session& session, SubjectDetailPage& subjects)
    : Page(dm, session, QStringLiteral("tab_bs_subject_use"))
    , subjects(subjects) {
    // buildSheet must run before the connect because it creates use_program_id. Once connected,
    // the hidden field takes each program id the subject sheet announces, and every query here
    // filters on it.
    buildSheet();
    connect(&subjects, &SubjectDetailPage::programShown, use_program_id, &QLineEdit::setText);
}

void SubjectUsePage::buildSheet() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);

    Panel37 = new QWidget(this);
    Panel37->setObjectName(QStringLiteral("Panel37"));
    // The id selector matches the object name, so the green background applies to this panel
    // itself rather than cascading to its child widgets.
    Panel37->setStyleSheet(QStringLiteral("#Panel37 { background: #d5ecd5; }"));
    auto* inner = new QVBoxLayout(Panel37);
    inner->setContentsMargins(4, 4, 4, 4);
    column->addWidget(Panel37, 1);

    auto* subjectRow = new QHBoxLayout;
    Label69 = new QLabel(QStringLiteral("科目系統號"), Panel37);
    Label69->setObjectName(QStringLiteral("Label69"));
    use_subject_sysno = new QLineEdit(Panel37);
    use_subject_sysno->setObjectName(QStringLiteral("use_subject_sysno"));
    // The subject key is copied from the subject sheet and used in every query and insert, so it
    // is not typed here.
    use_subject_sysno->setReadOnly(true);
    Label68 = new QLabel(QStringLiteral("科目名稱"), Panel37);
    Label68->setObjectName(QStringLiteral("Label68"));
    use_subject_name = new QLineEdit(Panel37);
    use_subject_name->setObjectName(QStringLiteral("use_subject_name"));
    use_program_id = new QLineEdit(Panel37);
    use_program_id->setObjectName(QStringLiteral("use_program_id"));
    use_program_id->hide();
    btn_subj_use = new ColorButton(QStringLiteral("btn_subj_use"), QString(), Panel37);
    // Never shown; btn_subject_useClick calls its slot directly to reload advl3.
    btn_subj_use->hide();
    subjectRow->addWidget(Label69);
    subjectRow->addWidget(use_subject_sysno);
    subjectRow->addWidget(Label68);
    subjectRow->addWidget(use_subject_name, 1);
    subjectRow->addWidget(use_program_id);
    subjectRow->addWidget(btn_subj_use);
    inner->addLayout(subjectRow);

    box_college_use = new QGroupBox(QStringLiteral("由院基礎適用系所勾選"), Panel37);
    box_college_use->setObjectName(QStringLiteral("box_college_use"));
    auto* collegeColumn = new QVBoxLayout(box_college_use);
    auto* collegeButtons = new QHBoxLayout;
    ColorButton6 = new ColorButton(QStringLiteral("ColorButton6"), QStringLiteral("以下勾選儲存"),
                                   box_college_use, yellow);
    collegeButtons->addWidget(ColorButton6);
    collegeButtons->addStretch(1);
    collegeColumn->addLayout(collegeButtons);
    // advl3 shows dm.q_use as filled by btn_subj_useClick; adv below shows dm.q_subj_use from
    // load_subject_use_list.
    advl3 = new CheckList(QStringLiteral("advl3"), dm.q_use, box_college_use);
    collegeColumn->addWidget(advl3, 1);
    inner->addWidget(box_college_use, 1);

    box_subject_use = new QGroupBox(QStringLiteral("院基礎科目適用系所必修科目維護"), Panel37);
    box_subject_use->setObjectName(QStringLiteral("box_subject_use"));
    auto* useColumn = new QVBoxLayout(box_subject_use);
    auto* useButtons = new QHBoxLayout;
    ColorButton14 = new ColorButton(QStringLiteral("ColorButton14"), QStringLiteral("以下勾選刪除"),
                                    box_subject_use, yellow);
    ColorButton11 = new ColorButton(QStringLiteral("ColorButton11"), QStringLiteral("離開&X"),
                                    box_subject_use, yellow);
    useButtons->addWidget(ColorButton14);
    useButtons->addStretch(1);
    useButtons->addWidget(ColorButton11);
    useColumn->addLayout(useButtons);
    adv = new CheckList(QStringLiteral("adv"), dm.q_subj_use, box_subject_use);
    useColumn->addWidget(adv, 1);
    inner->addWidget(box_subject_use, 1);

    // The subject-detail sheet is made before this one and owns the button.
    connectGuarded(subjects.btn_subject_use, &QPushButton::clicked, this,
                   &SubjectUsePage::btn_subject_useClick);
    connectGuarded(btn_subj_use, &QPushButton::clicked, this, &SubjectUsePage::btn_subj_useClick);
    connectGuarded(ColorButton6, &QPushButton::clicked, this, &SubjectUsePage::ColorButton6Click);
    connectGuarded(ColorButton14, &QPushButton::clicked, this, &SubjectUsePage::ColorButton14Click);
    connectGuarded(ColorButton11, &QPushButton::clicked, this, &SubjectUsePage::ColorButton11Click);
}

void SubjectUsePage::btn_subject_useClick() {
    // The tab is shown and turned to even when the subject sheet has no subject, and in that case
    // both lists keep what they held before. Otherwise key and name are copied first, because
    // load_subject_use_list filters on use_subject_sysno.
    setTabShown(this, true);
    turnTo(this);
    if (trim_spaces(subjects.e_subject_sysno->text()).isEmpty())
        return;
    use_subject_sysno->setText(subjects.e_subject_sysno->text());
    use_subject_name->setText(subjects.e_subject_name->text());
    btn_subj_useClick();
    load_subject_use_list();
}

void SubjectUsePage::btn_subj_useClick() {
    // Lists the departments and classes that rule_college_use ties to the program in
    // use_program_id, for the current rule year, college and class code, limited to
    // program_type_id 1. The inner select adds each department's name and short name for that
    // year.
    dm.runQuery(
        dm.q_use,
        QStringLiteral(
            "select b.ident,a.rule_year , c.short_name, c.dep_name, a.program_id, "
            "a.program_name,  b.class_id,c.depyr_code as depyr_code  from "
            "tavo_dbase..rule_program_basic as a  (nolock)  join tavo_dbase..rule_college_use as "
            "b  (nolock)   on a.dep_id=b.college_id   and a.rule_year=b.rule_year and  "
            "a.depyr_code=b.college_depyr_code   and a.program_id=b.program_id join  ( select "
            "depa.year,depa.dep_code,depa.depyr_code,depa.dep_name, depb.short_name  from  "
            "academic..tbzt_depyear as depa    (nolock)  join tavo_dbase..sub_class depb   "
            "(nolock)  on   depa.year='") %
            q(session.cur_rule_year) %
            QStringLiteral("' and  depa.dep_code=depb.class_id) as c   on b.rule_year=c.year "
                           "and  b.depyr_code=c.depyr_code   where a.program_type_id=1 and   "
                           "a.rule_year='") %
            q(session.cur_rule_year) % QStringLiteral("' and   a.dep_id='") %
            q(session.cur_dep_id) % QStringLiteral("' and   a.depyr_code='") %
            q(session.cur_depyr_code) % QStringLiteral("' and   a.program_id='") %
            q(use_program_id->text()) %
            QStringLiteral("' order by a.program_id,a.dep_id,b.class_id"));
    // Columns are set after the reload, one per selected field and in the same order.
    advl3->reload();
    advl3->setColumns({{QStringLiteral("序號"), 50},
                       {QStringLiteral("年度"), 55},
                       {QStringLiteral("適用系所"), 100},
                       {QStringLiteral("班別"), 100},
                       {QStringLiteral("學程代碼"), 100},
                       {QStringLiteral("學程名稱"), 200},
                       {QStringLiteral("系所碼"), 80},
                       {QStringLiteral("適用班別碼"), 100}});
}

void SubjectUsePage::load_subject_use_list() {
    // Selects the stored usages of this subject in this program for the current year and college.
    // ident is selected twice so that the last column, d_ident, can have width 0 and still carry
    // the row key.
    dm.runQuery(
        dm.q_subj_use,
        QStringLiteral(
            "SELECT a.ident,a.rule_year,e.short_name,d.dep_name  ,a.subject_sysno ,c.subject_name, "
            "must_sele,a.program_id ,b.program_name ,  a.use_dep_id,a.use_depyr_code,a.ident as "
            "d_ident   FROM [TAVO_DBASE].[dbo].[rule_program_subject_use] as a join   "
            "tavo_dbase..rule_program_basic as b on a.program_id=b.program_id  join "
            "tavo_dbase..rule_subject  as c on a.subject_sysno=c.subject_sysno   join "
            "academic..tbZT_DEPYEAR as d on a.use_depyr_code=d.depyr_code   join "
            "tavo_dbase..SUB_CLASS as e on a.use_dep_id=e.CLASS_ID  where    a.rule_year='") %
            q(session.cur_rule_year) % QStringLiteral("' and   a.college_id='") %
            q(session.cur_dep_id) % QStringLiteral("' and   a.college_depyr_code='") %
            q(session.cur_depyr_code) % QStringLiteral("' and   a.program_id='") %
            q(use_program_id->text()) % QStringLiteral("' and   a.subject_sysno='") %
            q(use_subject_sysno->text()) %
            QStringLiteral("' order by a.program_id,a.use_dep_id,a.use_depyr_code"));
    adv->reload();
    adv->setColumns({{QStringLiteral("序號"), 50},
                     {QStringLiteral("年度"), 50},
                     {QStringLiteral("系所"), 100},
                     {QStringLiteral("適用班/組別"), 100},
                     {QStringLiteral("科目系統號"), 100},
                     {QStringLiteral("科目名稱"), 150},
                     {QStringLiteral("必修"), 50},
                     {QStringLiteral("學程代碼"), 100},
                     {QStringLiteral("學程名稱"), 200},
                     {QStringLiteral("系所碼"), 80},
                     {QStringLiteral("適用班別碼"), 100},
                     {QStringLiteral("序號"), 0}});
}

void SubjectUsePage::ColorButton6Click() {
    const QString subjectSysno = trim_spaces(use_subject_sysno->text());
    // Only ticked rows are stored.
    for (int row = 0; row < advl3->rowCount(); ++row) {
        if (!advl3->isTicked(row))
            continue;
        // Read against the select list of btn_subj_useClick, subItem(row, k) lines up with column
        // k+1: 0 is rule_year, 3 program_id, 5 class_id and 6 depyr_code.
        const QString year = advl3->subItem(row, 0);
        const QString classId = advl3->subItem(row, 5);
        const QString classCode = advl3->subItem(row, 6);
        const QString programId = advl3->subItem(row, 3);
        dm.runQuery(dm.q_tmp1,
                    QStringLiteral("select * from tavo_dbase..rule_program_subject_use  where "
                                   "subject_sysno='") %
                        q(subjectSysno) % QStringLiteral("' and program_id='") % q(programId) %
                        QStringLiteral("' and use_depyr_code='") % q(classCode) %
                        QStringLiteral("'"));
        // A row is skipped when this subject already has a usage with the same program and
        // use_depyr_code, so saving the same ticks twice adds nothing.
        if (dm.q_tmp1.recordCount() > 0)
            continue;
        // The college fields come from the session, not the row. Each new usage is marked required
        // ('必') and stamped with the server time for both dates.
        dm.runCommand(
            dm.q_tmp,
            QStringLiteral("insert  tavo_dbase..rule_program_subject_use  "
                           "(rule_year,college_id,college_depyr_code,use_dep_id,use_depyr_code,"
                           "program_id,subject_sysno,must_sele,create_date,update_date)  values  "
                           "('") %
                q(year) % QStringLiteral("','") % q(session.cur_dep_id) % QStringLiteral("','") %
                q(session.cur_depyr_code) % QStringLiteral("','") % q(classId) %
                QStringLiteral("','") % q(classCode) % QStringLiteral("','") % q(programId) %
                QStringLiteral("','") % q(subjectSysno) %
                QStringLiteral("','必', getdate(), getdate())"));
    }
    // Reloads adv and then the summary, so both this sheet and the subject sheet show the inserts.
    load_subject_use_list();
    refreshSubjectPanel();
}

void SubjectUsePage::ColorButton14Click() {
    // Deletes each ticked stored usage by its key; subItem(row, 10) falls on d_ident, the hidden
    // last column. With nothing ticked, only the reload and refresh run.
    for (int row = 0; row < adv->rowCount(); ++row)
        if (adv->isTicked(row))
            dm.runCommand(dm.q_tmp,
                          QStringLiteral("delete   tavo_dbase..rule_program_subject_use  where "
                                         "ident= '") %
                              q(adv->subItem(row, 10)) % QStringLiteral("'"));
    load_subject_use_list();
    refreshSubjectPanel();
}

void SubjectUsePage::ColorButton11Click() {
    // Leaves the sheet: hides its tab, returns to the subject details and reloads them for the
    // same program, so the changes show there.
    setTabShown(this, false);
    turnTo(&subjects);
    subjects.load_subject_details(use_program_id->text());
    refreshSubjectPanel();
}

void SubjectUsePage::refreshSubjectPanel() {
    // describe_subject_use receives year, college, class code, program and subject in that order,
    // and its text replaces e_subj_use.
    subjects.e_subj_use->setText(subjects.describe_subject_use(
        {session.cur_rule_year, session.cur_dep_id, session.cur_depyr_code, use_program_id->text(),
         use_subject_sysno->text()}));
}

} // namespace kegui

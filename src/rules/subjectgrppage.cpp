/*
 * Lets the user assign the subject shown on the subject-detail sheet to subject groups of the
 * current unit, and remove such assignments. The subject panel's button opens it through
 * btn_subject_grpClick. That method copies the subject's number and name here, fills advgrp with
 * the unit's groups, and fills advsubjgrp with the subject's current assignments in the program
 * held in the hidden grp_program_id. The two save buttons insert or delete
 * rule_program_subject_group rows for ticked lines, reload the assignment list and rewrite the
 * subject panel's group text. The session's rule year, department and class code bound every
 * query.
 */
#include "subjectgrppage.h"

#include "data/dm.h"
#include "data/session.h"
#include "data/textutil.h"
#include "rules/subjectdetailpage.h"
#include "widgets/colorbutton.h"
#include "widgets/guarded.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kegui {
namespace {

// Every text value spliced into a statement below goes through quote_sql_text, so callers only
// write the surrounding quotes.
QString q(const QString& text) {
    return quote_sql_text(text);
}

} // namespace

SubjectGrpPage::SubjectGrpPage(TDM& dm, Session& session, SubjectDetailPage& subjects)
    : Page(dm, session, QStringLiteral("tab_bs_subject_grp"))
    , subjects(subjects) {
    buildSheet();
}

void SubjectGrpPage::buildSheet() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);

    Panel38 = new QWidget(this);
    Panel38->setObjectName(QStringLiteral("Panel38"));
    Panel38->setStyleSheet(QStringLiteral("#Panel38 { background: #d5ecd5; }"));
    auto* inner = new QVBoxLayout(Panel38);
    inner->setContentsMargins(4, 4, 4, 4);
    column->addWidget(Panel38, 1);

    auto* subjectRow = new QHBoxLayout;
    Label71 = new QLabel(QStringLiteral("科目系統號"), Panel38);
    Label71->setObjectName(QStringLiteral("Label71"));
    grp_subject_sysno = new QLineEdit(Panel38);
    grp_subject_sysno->setObjectName(QStringLiteral("grp_subject_sysno"));
    grp_subject_sysno->setReadOnly(true);
    Label70 = new QLabel(QStringLiteral("科目名稱"), Panel38);
    Label70->setObjectName(QStringLiteral("Label70"));
    grp_subject_name = new QLineEdit(Panel38);
    grp_subject_name->setObjectName(QStringLiteral("grp_subject_name"));
    grp_program_id = new QLineEdit(Panel38);
    grp_program_id->setObjectName(QStringLiteral("grp_program_id"));
    // Hidden. Only the subject sheet's programShown signal, connected at the end of buildSheet,
    // writes it, and it scopes the assignment queries and inserts.
    grp_program_id->hide();
    btn_subj_grp = new ColorButton(QStringLiteral("btn_subj_grp"), QString(), Panel38);
    // Hidden as well; btn_subject_grpClick calls its handler directly to reload the group list.
    btn_subj_grp->hide();
    subjectRow->addWidget(Label71);
    subjectRow->addWidget(grp_subject_sysno);
    subjectRow->addWidget(Label70);
    subjectRow->addWidget(grp_subject_name, 1);
    subjectRow->addWidget(grp_program_id);
    subjectRow->addWidget(btn_subj_grp);
    inner->addLayout(subjectRow);

    box_grp = new QGroupBox(QStringLiteral("勾選課群學群"), Panel38);
    box_grp->setObjectName(QStringLiteral("box_grp"));
    auto* grpColumn = new QVBoxLayout(box_grp);
    ColorButton15 =
        new ColorButton(QStringLiteral("ColorButton15"), QStringLiteral("以下勾選儲存"), box_grp);
    // advgrp shows whatever dm.q_grp holds, so each runQuery on that dataset must be followed by
    // advgrp->reload().
    advgrp = new CheckList(QStringLiteral("advgrp"), dm.q_grp, box_grp);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(ColorButton15);
    saveRow->addStretch(1);
    grpColumn->addLayout(saveRow);
    grpColumn->addWidget(advgrp, 1);
    inner->addWidget(box_grp, 1);

    box_subj_grp = new QGroupBox(QStringLiteral("勾選刪除課群學群"), Panel38);
    box_subj_grp->setObjectName(QStringLiteral("box_subj_grp"));
    auto* subjColumn = new QVBoxLayout(box_subj_grp);
    ColorButton20 = new ColorButton(QStringLiteral("ColorButton20"), QStringLiteral("以下勾選刪除"),
                                    box_subj_grp);
    ColorButton21 =
        new ColorButton(QStringLiteral("ColorButton21"), QStringLiteral("離開&X"), box_subj_grp);
    advsubjgrp = new CheckList(QStringLiteral("advsubjgrp"), dm.q_subj_grp, box_subj_grp);
    auto* deleteRow = new QHBoxLayout;
    deleteRow->addWidget(ColorButton20);
    deleteRow->addWidget(ColorButton21);
    deleteRow->addStretch(1);
    subjColumn->addLayout(deleteRow);
    subjColumn->addWidget(advsubjgrp, 1);
    inner->addWidget(box_subj_grp, 1);

    connectGuarded(btn_subj_grp, &QPushButton::clicked, this, &SubjectGrpPage::btn_subj_grpClick);
    connectGuarded(ColorButton15, &QPushButton::clicked, this, &SubjectGrpPage::ColorButton15Click);
    connectGuarded(ColorButton20, &QPushButton::clicked, this, &SubjectGrpPage::ColorButton20Click);
    connectGuarded(ColorButton21, &QPushButton::clicked, this, &SubjectGrpPage::ColorButton21Click);
    // The opening button sits on the subject panel.
    connectGuarded(subjects.btn_subject_grp, &QPushButton::clicked, this,
                   &SubjectGrpPage::btn_subject_grpClick);
    // Keeps grp_program_id equal to the program the subject sheet shows, so it is already set when
    // this sheet is opened.
    connect(&subjects, &SubjectDetailPage::programShown, grp_program_id, &QLineEdit::setText);
}

void SubjectGrpPage::btn_subject_grpClick() {
    // The tab is shown and turned to before the subject check, so with a blank subject number the
    // sheet opens with whatever it held before and nothing is reloaded.
    setTabShown(this, true);
    turnTo(this);
    if (trim_spaces(subjects.e_subject_sysno->text()).isEmpty())
        return;
    // Number and name are copied first because load_subject_group_list reads grp_subject_sysno.
    grp_subject_sysno->setText(subjects.e_subject_sysno->text());
    grp_subject_name->setText(subjects.e_subject_name->text());
    btn_subj_grpClick();
    load_subject_group_list();
}

void SubjectGrpPage::btn_subj_grpClick() {
    // Lists every group of the session's rule year, department and class code, including those the
    // subject already has; ColorButton15Click skips the ones already assigned.
    dm.runQuery(dm.q_grp,
                QStringLiteral("select a.ident,a.rule_year , a.subject_group_id, "
                               "a.subject_group_name  from tavo_dbase..rule_subject_group as a   "
                               "where   a.rule_year='") %
                    q(session.cur_rule_year) % QStringLiteral("' and   a.dep_id='") %
                    q(session.cur_dep_id) % QStringLiteral("' and   a.depyr_code='") %
                    q(session.cur_depyr_code) % QStringLiteral("'"));
    advgrp->reload();
    // Column headers are set after reload, once the list holds the new rows.
    advgrp->setColumns({{QStringLiteral("序號"), 35},
                        {QStringLiteral("年度"), 35},
                        {QStringLiteral("課群/學群代碼"), 80},
                        {QStringLiteral("課群/學群名稱"), 200}});
}

void SubjectGrpPage::load_subject_group_list() {
    // Each assignment is joined to its program, subject and group for the names; since all joins
    // are inner, a row lacking any of the three does not appear.
    dm.runQuery(
        dm.q_subj_grp,
        QStringLiteral("SELECT a.ident,a.rule_year  , a.subject_group_id,d.subject_group_name   "
                       ",a.subject_sysno   ,c.subject_name ,a.program_id ,b.program_name,a.ident "
                       "as d_ident   FROM [TAVO_DBASE].[dbo].[rule_program_subject_group] as a "
                       "join   tavo_dbase..rule_program_basic as b on a.program_id=b.program_id  "
                       "join tavo_dbase..rule_subject  as c on a.subject_sysno=c.subject_sysno  "
                       "join tavo_dbase..rule_subject_group  as d on "
                       "a.subject_group_id=d.subject_group_id  where    a.rule_year='") %
            q(session.cur_rule_year) % QStringLiteral("' and   a.dep_id='") %
            q(session.cur_dep_id) % QStringLiteral("' and   a.depyr_code='") %
            q(session.cur_depyr_code) % QStringLiteral("' and   a.program_id='") %
            q(grp_program_id->text()) % QStringLiteral("' and   a.subject_sysno='") %
            q(grp_subject_sysno->text()) %
            QStringLiteral(
                "' order by "
                "a.dep_id,a.depyr_code,a.program_id,a.subject_sysno,a.subject_group_id"));
    advsubjgrp->reload();
    advsubjgrp->setColumns({{QStringLiteral("序號"), 50},
                            {QStringLiteral("年度"), 50},
                            {QStringLiteral("課群學群代號"), 100},
                            {QStringLiteral("課群學群名稱"), 200},
                            {QStringLiteral("科目系統號"), 100},
                            {QStringLiteral("科目名稱"), 200},
                            {QStringLiteral("學程代碼"), 100},
                            {QStringLiteral("學程名稱"), 200},
                            {QStringLiteral("序號"), 50}});
}

void SubjectGrpPage::ColorButton15Click() {
    // Each ticked group becomes one assignment; subItem indexes 0 and 1 are taken as the group's
    // year and key.
    for (int row = 0; row < advgrp->rowCount(); ++row) {
        if (!advgrp->isTicked(row))
            continue;
        const QString year = advgrp->subItem(row, 0);
        const QString groupId = advgrp->subItem(row, 1);
        const QString programId = trim_spaces(grp_program_id->text());
        const QString subjectSysno = trim_spaces(grp_subject_sysno->text());
        // Looks for the same program, subject and group in the session's unit before inserting, so
        // a group ticked again or a second save adds no second row.
        dm.runQuery(dm.q_tmp1,
                    QStringLiteral("select * from tavo_dbase..rule_program_subject_group  where  "
                                   "rule_year='") %
                        q(session.cur_rule_year) % QStringLiteral("' and   dep_id='") %
                        q(session.cur_dep_id) % QStringLiteral("' and   depyr_code='") %
                        q(session.cur_depyr_code) % QStringLiteral("' and   program_id='") %
                        q(programId) % QStringLiteral("' and   subject_sysno='") % q(subjectSysno) %
                        QStringLiteral("' and   subject_group_id='") % q(groupId) %
                        QStringLiteral("'"));
        // The subject already belongs to this group.
        if (dm.q_tmp1.recordCount() > 0)
            continue;
        // The ticked row's year goes in as rule_year, while department and class come from the
        // session; both dates come from the server clock.
        dm.runCommand(
            dm.q_tmp,
            QStringLiteral("insert  tavo_dbase..rule_program_subject_group  "
                           "(rule_year,dep_id,depyr_code,program_id,subject_sysno,subject_group_id,"
                           "create_date,update_date)  values  ('") %
                q(year) % QStringLiteral("','") % q(session.cur_dep_id) % QStringLiteral("','") %
                q(session.cur_depyr_code) % QStringLiteral("','") % q(programId) %
                QStringLiteral("','") % q(subjectSysno) % QStringLiteral("','") % q(groupId) %
                QStringLiteral("', getdate(), getdate())"));
    }
    // The reload shows the new assignments and refreshSubjectPanel carries them to the subject
    // sheet, once per click rather than once per ticked row.
    load_subject_group_list();
    refreshSubjectPanel();
}

void SubjectGrpPage::ColorButton20Click() {
    for (int row = 0; row < advsubjgrp->rowCount(); ++row) {
        if (!advsubjgrp->isTicked(row))
            continue;
        // Deletes by the assignment's ident, read from subItem index 7 of the ticked line; no
        // confirmation is asked.
        dm.runCommand(
            dm.q_tmp,
            QStringLiteral("delete   tavo_dbase..rule_program_subject_group  where ident= '") %
                q(advsubjgrp->subItem(row, 7)) % QStringLiteral("'"));
    }
    load_subject_group_list();
    refreshSubjectPanel();
}

void SubjectGrpPage::ColorButton21Click() {
    // The tab is hidden before turning to the subject sheet, which then reloads the program's
    // subject details.
    setTabShown(this, false);
    turnTo(&subjects);
    subjects.load_subject_details(grp_program_id->text());
    // The group text is written after the details load, so it reflects the assignments saved here.
    refreshSubjectPanel();
}

void SubjectGrpPage::refreshSubjectPanel() {
    // Builds the text from the session's unit plus the program and subject held on this sheet,
    // then puts it into the subject panel's e_subj_grp.
    const QString text = subjects.describe_subject_groups(
        {session.cur_rule_year, session.cur_dep_id, session.cur_depyr_code, grp_program_id->text(),
         grp_subject_sysno->text()});
    subjects.e_subj_grp->setText(text);
}

} // namespace kegui

/*
 * Maintains a unit's subject choice groups: of the N subjects listed under one program, M are
 * chosen, with a least number of credits. Each group is stored as one rule_subject_selmas row plus
 * one rule_subject_seldet row per member subject. The grid adg_subjsel lists every group of the
 * session's unit, and clicking a row loads that group into the fields and into the member list
 * list_subj_nm. An EditPanel drives the add, update, delete, confirm and cancel buttons and holds
 * the mode and the key under edit. While a group is edited, list_subj shows the chosen program's
 * subjects, a double click makes one a member, and N follows the member count. sel_btn_sureClick
 * checks the fields, then adds, updates or deletes the group and reloads the grid.
 */
#include "subjectselpage.h"

#include "data/dberror.h"
#include "data/dm.h"
#include "data/session.h"
#include "data/textutil.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/entrytext.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"
#include "widgets/stringgrid.h"
#include "widgets/unsafeinput.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <memory>

namespace kegui {
namespace {

// Creates a widget of the given type under parent with its object name set, which the panel style
// sheets select by.
template <typename Field> Field* named(const char* name, QWidget* parent) {
    auto* made = new Field(parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

const QString msg_not_editing = QStringLiteral("請先點選新增、修改編輯狀態!!");
const QString msg_m_not_below_n = QStringLiteral("選M不可『大於』或『等於』科目N選!!");
// Appended after each statement in deleteGroup's batch. A statement that errs, or touches anything
// other than exactly one row, rolls back the whole transaction and ends the batch.
const QString guard =
    QStringLiteral(" IF (@@ERROR<>0) OR (@@ROWCOUNT<>1) BEGIN ROLLBACK TRANSACTION RETURN END ");

QString q(const QString& text) {
    return quote_sql_text(text);
}

// A subject number that goes into a statement without quotes.
QString checkedSysno(const QString& text) {
    // Only one or more plain ASCII digits pass. For example, '1234' is returned as is, while
    // '12a', ' 12' or an empty text throw DbError.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch())
        throw DbError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return text;
}

// subject_sysno:subject_name[subject_id], the code part left out when empty.
QString memberEntry(const Dataset& row) {
    // The subject code is trimmed only for the empty test and the brackets; number and name go in
    // as read. For number 1234, name Math and a blank code, the entry is 1234:Math.
    const QString id = trim_spaces(row.fieldText(QStringLiteral("subject_id")));
    QString entry = row.fieldText(QStringLiteral("subject_sysno")) % QStringLiteral(":") %
                    row.fieldText(QStringLiteral("subject_name"));
    if (!id.isEmpty())
        entry += QStringLiteral("[") % id % QStringLiteral("]");
    return entry;
}

} // namespace

SubjectSelPage::SubjectSelPage(TDM& dm, Session& session)
    : Page(dm, session, QStringLiteral("Tab_bs_subjsel")) {
    // The widgets must exist before buildPanelState hands them to the EditPanel.
    buildPanel();
    buildPanelState();
}

void SubjectSelPage::buildPanel() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    p_btn_sel = named<QWidget>("p_btn_sel", this);
    p_btn_sel->setStyleSheet(QStringLiteral("#p_btn_sel { background: #c8c88c; }"));
    auto* buttonRow = new QHBoxLayout(p_btn_sel);
    buttonRow->setContentsMargins(4, 2, 4, 2);
    sel_btn_add =
        new ColorButton(QStringLiteral("sel_btn_add"), QStringLiteral("新增&A"), p_btn_sel);
    sel_btn_upd =
        new ColorButton(QStringLiteral("sel_btn_upd"), QStringLiteral("修改&U"), p_btn_sel);
    sel_btn_del =
        new ColorButton(QStringLiteral("sel_btn_del"), QStringLiteral("刪除&D"), p_btn_sel);
    btn_getsele =
        new ColorButton(QStringLiteral("btn_getsele"), QStringLiteral("取出學科目N選M"), p_btn_sel);
    btn_getsele->hide();
    buttonRow->addWidget(sel_btn_add);
    buttonRow->addWidget(sel_btn_upd);
    buttonRow->addWidget(sel_btn_del);
    buttonRow->addWidget(btn_getsele);
    buttonRow->addStretch(1);
    column->addWidget(p_btn_sel);

    Panel17 = named<QWidget>("Panel17", this);
    Panel17->setStyleSheet(QStringLiteral("#Panel17 { background: #d5ecd5; }"));
    auto* fieldRow = new QHBoxLayout(Panel17);
    fieldRow->setContentsMargins(4, 2, 4, 2);
    cmb_program_sel = named<QComboBox>("cmb_program_sel", Panel17);
    cmb_program_sel->setEditable(true);
    cmb_program_sel->setInsertPolicy(QComboBox::NoInsert);
    cmb_program_sel->setMinimumContentsLength(16);
    e_subjsel_n = named<QLineEdit>("e_subjsel_n", Panel17);
    e_subjsel_m = named<QLineEdit>("e_subjsel_m", Panel17);
    e_subjsel_credit = named<QLineEdit>("e_subjsel_credit", Panel17);
    for (QLineEdit* number : {e_subjsel_n, e_subjsel_m, e_subjsel_credit})
        number->setMaximumWidth(60);
    e_sel_no = named<QLineEdit>("e_sel_no", Panel17);
    e_sel_no->hide();
    sel_btn_sure =
        new ColorButton(QStringLiteral("sel_btn_sure"), QStringLiteral("確定&S"), Panel17);
    sel_btn_cls = new ColorButton(QStringLiteral("sel_btn_cls"), QStringLiteral("取消&C"), Panel17);
    btn_getsubj = new ColorButton(QStringLiteral("btn_getsubj"), QString(), Panel17);
    btn_getsubj->hide();
    fieldRow->addWidget(new QLabel(QStringLiteral("學程"), Panel17));
    fieldRow->addWidget(cmb_program_sel, 1);
    fieldRow->addWidget(new QLabel(QStringLiteral("科目N"), Panel17));
    fieldRow->addWidget(e_subjsel_n);
    fieldRow->addWidget(new QLabel(QStringLiteral("選M"), Panel17));
    fieldRow->addWidget(e_subjsel_m);
    fieldRow->addWidget(new QLabel(QStringLiteral("至少需修習"), Panel17));
    fieldRow->addWidget(e_subjsel_credit);
    fieldRow->addWidget(new QLabel(QStringLiteral("學分"), Panel17));
    fieldRow->addWidget(e_sel_no);
    fieldRow->addWidget(sel_btn_sure);
    fieldRow->addWidget(sel_btn_cls);
    fieldRow->addWidget(btn_getsubj);
    column->addWidget(Panel17);

    auto* body = new QWidget(this);
    auto* bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);

    grp_subjsel_all = new QGroupBox(QStringLiteral("本系所有科目N選M組合"), body);
    grp_subjsel_all->setObjectName(QStringLiteral("grp_subjsel_all"));
    auto* allColumn = new QVBoxLayout(grp_subjsel_all);
    // Five columns, filled by load_subjsel_list. Columns 3 and 4 carry the group key and program
    // key that row clicks and deleteGroup read back.
    adg_subjsel = new StringGrid(QStringLiteral("adg_subjsel"), 5, grp_subjsel_all);
    adg_subjsel->setLineColor(QColor(0, 128, 0));
    allColumn->addWidget(adg_subjsel);
    bodyRow->addWidget(grp_subjsel_all, 1);

    // Shown at the left, in place of the group list, while a group is edited.
    p_subj_nm = named<QWidget>("p_subj_nm", body);
    auto* pickColumn = new QVBoxLayout(p_subj_nm);
    pickColumn->setContentsMargins(0, 0, 0, 0);
    auto* candidates = new QGroupBox(QStringLiteral("科目明細"), p_subj_nm);
    auto* candidateColumn = new QVBoxLayout(candidates);
    list_subj = named<QListWidget>("list_subj", candidates);
    candidateColumn->addWidget(list_subj);
    pickColumn->addWidget(candidates);
    bodyRow->addWidget(p_subj_nm, 1);
    // Hidden until btn_getsubjClick shows it for an add, an update or a program change.
    p_subj_nm->hide();

    group_subj_nm = new QGroupBox(QStringLiteral("選修科目N選M"), body);
    group_subj_nm->setObjectName(QStringLiteral("group_subj_nm"));
    auto* memberColumn = new QVBoxLayout(group_subj_nm);
    p_del_subjnm = named<QWidget>("p_del_subjnm", group_subj_nm);
    p_del_subjnm->setStyleSheet(QStringLiteral("#p_del_subjnm { background: #c8c88c; }"));
    auto* delRow = new QHBoxLayout(p_del_subjnm);
    delRow->setContentsMargins(4, 2, 4, 2);
    delRow->addWidget(new QLabel(QStringLiteral("科目名稱"), p_del_subjnm));
    e_subjnm = named<QLineEdit>("e_subjnm", p_del_subjnm);
    delRow->addWidget(e_subjnm, 1);
    btn_del_nm =
        new ColorButton(QStringLiteral("btn_del_nm"), QStringLiteral("刪除"), p_del_subjnm);
    delRow->addWidget(btn_del_nm);
    memberColumn->addWidget(p_del_subjnm);
    list_subj_nm = named<QListWidget>("list_subj_nm", group_subj_nm);
    memberColumn->addWidget(list_subj_nm, 1);
    bodyRow->addWidget(group_subj_nm, 1);
    column->addWidget(body, 1);

    EnterMovesFocus::install({e_subjsel_n, e_subjsel_m, e_subjsel_credit});

    connectGuarded(sel_btn_add, &QPushButton::clicked, this, &SubjectSelPage::sel_btn_addClick);
    connectGuarded(sel_btn_upd, &QPushButton::clicked, this, &SubjectSelPage::sel_btn_updClick);
    connectGuarded(sel_btn_del, &QPushButton::clicked, this, &SubjectSelPage::sel_btn_delClick);
    connectGuarded(sel_btn_sure, &QPushButton::clicked, this, &SubjectSelPage::sel_btn_sureClick);
    connectGuarded(sel_btn_cls, &QPushButton::clicked, this, &SubjectSelPage::sel_btn_clsClick);
    connectGuarded(btn_getsele, &QPushButton::clicked, this, &SubjectSelPage::btn_getseleClick);
    connectGuarded(btn_getsubj, &QPushButton::clicked, this, &SubjectSelPage::btn_getsubjClick);
    connectGuarded(adg_subjsel, &StringGrid::clickCell, this,
                   &SubjectSelPage::adg_subjselClickCell);
    // Only the user's choice or typing changes the program; showing a group
    // or reloading the program list does not.
    connectGuarded(cmb_program_sel, &QComboBox::activated, this,
                   &SubjectSelPage::cmb_program_selChange);
    connectGuarded(cmb_program_sel->lineEdit(), &QLineEdit::textEdited, this,
                   &SubjectSelPage::cmb_program_selChange);
    connectGuarded(list_subj, &QListWidget::itemDoubleClicked, this,
                   &SubjectSelPage::list_subjDblClick);
    connectGuarded(list_subj_nm, &QListWidget::itemClicked, this,
                   &SubjectSelPage::list_subj_nmClick);
    // Arrow keys, and the next member Qt makes current after a removal, move
    // the member as much as a click does.
    connectGuarded(list_subj_nm, &QListWidget::currentItemChanged, this,
                   &SubjectSelPage::followCurrentMember);
    // Selection changes are followed too, so clearing the selection also clears e_subjnm.
    connectGuarded(list_subj_nm, &QListWidget::itemSelectionChanged, this,
                   &SubjectSelPage::followCurrentMember);
    connectGuarded(list_subj_nm, &QListWidget::itemDoubleClicked, this,
                   &SubjectSelPage::list_subj_nmDblClick);
    connectGuarded(btn_del_nm, &QPushButton::clicked, this, &SubjectSelPage::btn_del_nmClick);
    // Key presses on the member list go to list_subj_nmKeyDown; returning false lets the list
    // still handle the key itself.
    filterGuarded(list_subj_nm, [this](QEvent* event) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            list_subj_nmKeyDown(key->key(), key->modifiers());
        }
        return false;
    });
}

void SubjectSelPage::buildPanelState() {
    EditPanel::Fields fields;
    // list_subj_nm is in the clear set, so clearing the panel also empties the members. e_sel_no
    // is cleared and read-only but never opened, since the key comes from the server.
    fields.clear = {e_sel_no, e_subjsel_n, e_subjsel_m, e_subjsel_credit, list_subj_nm};
    fields.open = {e_subjsel_n, e_subjsel_m, e_subjsel_credit};
    fields.white = fields.open;
    fields.readOnly = {e_sel_no, e_subjsel_n, e_subjsel_m, e_subjsel_credit};
    fields.disable = {cmb_program_sel};
    fields.remember = {e_sel_no, e_subjsel_n, e_subjsel_m, e_subjsel_credit};
    // The five buttons are handed over in add, update, delete, confirm, cancel order.
    panel = new EditPanel(this, {sel_btn_add, sel_btn_upd, sel_btn_del, sel_btn_sure, sel_btn_cls},
                          fields, e_subjsel_m);
    // Gives the panel the stored row of the group under edit, read afresh by editKey each time it
    // is asked.
    panel->storedRow = [this] {
        return dm.storedRows(
            QStringLiteral(
                "select * from tavo_dbase..rule_subject_selmas where subject_selmas_id='") %
            q(panel->editKey) % QStringLiteral("'"));
    };
    // A group's program is chosen when it is added and stays while it is changed.
    panel->hooks.editable = [this] {
        cmb_program_sel->setEnabled(panel->mode == EditPanel::Adding);
    };
    panel->finish();
}

void SubjectSelPage::clearPanel() {
    panel->clearStep();
}

void SubjectSelPage::load_subjsel_list() {
    // Left-joins each of the unit's groups to its program, so a group whose program row is missing
    // still lists, with a blank name. Rows are ordered by program sequence, then group key.
    dm.runQuery(dm.q_subjsel,
                QStringLiteral("select * from tavo_dbase..rule_subject_selmas as a (nolock) left "
                               "join tavo_dbase..rule_program_basic as b (nolock) on "
                               "a.rule_year=b.rule_year and a.dep_id=b.dep_id and "
                               "a.depyr_code=b.depyr_code and a.program_id=b.program_id where "
                               "a.rule_year='") %
                    q(session.cur_rule_year) % QStringLiteral("' and a.dep_id='") %
                    q(session.cur_dep_id) % QStringLiteral("' and a.depyr_code='") %
                    q(session.cur_depyr_code) %
                    QStringLiteral("' order by b.program_seq,subject_selmas_id"));
    Dataset& rows = dm.q_subjsel;
    // The grid is sized from the record count; data rows are numbered from 1, with row 0 taking
    // the headers.
    adg_subjsel->reset(rows.recordCount(), {QStringLiteral("學程名稱"), QStringLiteral("科目n選m"),
                                            QStringLiteral("至少需修習學分"),
                                            QStringLiteral("系統碼"), QStringLiteral("學程代碼")});
    rows.first();
    for (int row = 1; row <= rows.recordCount(); ++row, rows.next()) {
        adg_subjsel->setCell(0, row, rows.fieldText(QStringLiteral("program_name")));
        // N and M are shown joined: for example, subject_n 5 and subject_m 2 give 5選2.
        adg_subjsel->setCell(1, row,
                             rows.fieldText(QStringLiteral("subject_n")) % QStringLiteral("選") %
                                 rows.fieldText(QStringLiteral("subject_m")));
        // Written in general form with up to 15 significant digits, so a stored 3.0 shows as 3 and
        // 2.5 as 2.5.
        adg_subjsel->setCell(
            2, row, QString::number(rows.fieldDouble(QStringLiteral("least_credit")), 'g', 15));
        adg_subjsel->setCell(3, row, rows.fieldText(QStringLiteral("subject_selmas_id")));
        adg_subjsel->setCell(4, row, rows.fieldText(QStringLiteral("program_id")));
    }
    adg_subjsel->fitColumns();
}

void SubjectSelPage::query_last_subjsel_id() {
    // Leaves the unit's largest group key in q_asubjsel. Callers must read it before
    // load_subjsel_group reuses the same dataset.
    dm.runQuery(dm.q_asubjsel,
                QStringLiteral("select max(subject_selmas_id) as str_subject_selmas_id from "
                               "tavo_dbase..rule_subject_selmas where rule_year='") %
                    q(session.cur_rule_year) % QStringLiteral("' and dep_id='") %
                    q(session.cur_dep_id) % QStringLiteral("' and depyr_code='") %
                    q(session.cur_depyr_code) % QStringLiteral("'"));
}

// Appends to list_subj_nm without clearing it; callers clear the list first.
void SubjectSelPage::fillMembers(const QString& sql) {
    dm.runQuery(dm.q_tmp, sql);
    for (dm.q_tmp.first(); !dm.q_tmp.eof(); dm.q_tmp.next())
        list_subj_nm->addItem(memberEntry(dm.q_tmp));
}

void SubjectSelPage::load_subjsel_group(const QString& subjectSelmasId) {
    // Cleared first so that a missing group leaves the member list empty.
    list_subj_nm->clear();
    dm.runQuery(dm.q_asubjsel,
                QStringLiteral("select * from tavo_dbase..rule_subject_selmas as a left join "
                               "tavo_dbase..rule_program_basic as b on a.rule_year=b.rule_year "
                               "and a.dep_id=b.dep_id and a.depyr_code=b.depyr_code and "
                               "a.program_id=b.program_id where a.rule_year='") %
                    q(session.cur_rule_year) % QStringLiteral("' and a.dep_id='") %
                    q(session.cur_dep_id) % QStringLiteral("' and a.depyr_code='") %
                    q(session.cur_depyr_code) % QStringLiteral("' and a.subject_selmas_id='") %
                    q(subjectSelmasId) %
                    QStringLiteral("' order by a.program_id,subject_selmas_id"));
    Dataset& group = dm.q_asubjsel;
    // With no row, found becomes false and none of the fields are written.
    if (group.recordCount() == 0) {
        panel->found = QStringLiteral("false");
    } else {
        group.first();
        EditPanel::setText(cmb_program_sel, group.fieldText(QStringLiteral("program_id")) %
                                                QStringLiteral(":") %
                                                group.fieldText(QStringLiteral("program_name")));
        e_sel_no->setText(group.fieldText(QStringLiteral("subject_selmas_id")));
        e_subjsel_n->setText(group.fieldText(QStringLiteral("subject_n")));
        e_subjsel_m->setText(group.fieldText(QStringLiteral("subject_m")));
        e_subjsel_credit->setText(group.fieldText(QStringLiteral("least_credit")));
        // Members are the unit's program-relation rows whose subject appears in the group's detail
        // rows, ordered by program sequence and the subject's place in the program.
        fillMembers(
            QStringLiteral(
                "select a.dep_id,a.depyr_code,a.depyr_code,d.program_id,d.program_name, "
                "e.subject_sysno,e.subject_id, e.subject_name,b.subject_n,b.subject_m from "
                "tavo_dbase..rule_program_relation as a join tavo_dbase..rule_subject_selmas as "
                "b on a.rule_year=b.rule_year and a.dep_id=b.dep_id and "
                "a.depyr_code=b.depyr_code and a.program_id=b.program_id join "
                "tavo_dbase..rule_subject_seldet as c on a.subject_sysno=c.subject_sysno and "
                "b.subject_selmas_id=c.subject_selmas_id left join "
                "tavo_dbase..rule_program_basic as d on a.rule_year=d.rule_year and "
                "a.dep_id=d.dep_id and a.depyr_code=d.depyr_code and a.program_id=d.program_id "
                "left join tavo_dbase..rule_subject as e on a.rule_year=e.rule_year and "
                "a.subject_sysno=e.subject_sysno where b.rule_year='") %
            q(session.cur_rule_year) % QStringLiteral("' and b.dep_id='") % q(session.cur_dep_id) %
            QStringLiteral("' and b.depyr_code='") % q(session.cur_depyr_code) %
            QStringLiteral("' and b.subject_selmas_id='") % q(subjectSelmasId) %
            QStringLiteral("' order by b.dep_id,d.program_seq,a.subject_seq"));
        panel->found = QStringLiteral("true");
    }
    // finish runs whether or not the group was found.
    panel->finish();
}

void SubjectSelPage::btn_getseleClick() {
    // Reloads the grid and shows the unit's newest group, leaving the picker hidden and the grid
    // visible.
    load_subjsel_list();
    query_last_subjsel_id();
    dm.q_asubjsel.first();
    load_subjsel_group(dm.q_asubjsel.fieldText(QStringLiteral("str_subject_selmas_id")));
    p_subj_nm->hide();
    grp_subjsel_all->show();
}

QString SubjectSelPage::unitCondition(const QString& prefix) const {
    // With prefix a. this gives a.rule_year='…' and a.dep_id='…' and a.depyr_code='…'; the empty
    // prefix that updateGroup and deleteGroup pass gives bare columns.
    return prefix % QStringLiteral("rule_year='") % q(session.cur_rule_year) %
           QStringLiteral("' and ") % prefix % QStringLiteral("dep_id='") % q(session.cur_dep_id) %
           QStringLiteral("' and ") % prefix % QStringLiteral("depyr_code='") %
           q(session.cur_depyr_code) % QStringLiteral("'");
}

void SubjectSelPage::showNewestGroup() {
    // query_last_subjsel_id must run first: its largest key is read from q_asubjsel before
    // load_subjsel_group overwrites that dataset.
    query_last_subjsel_id();
    dm.q_asubjsel.first();
    load_subjsel_group(dm.q_asubjsel.fieldText(QStringLiteral("str_subject_selmas_id")));
}

void SubjectSelPage::btn_getsubjClick() {
    // The picker is shown and emptied before any check, so an early return leaves an empty picker
    // in place of the grid.
    p_subj_nm->show();
    list_subj->clear();
    grp_subjsel_all->hide();
    // Before a unit is chosen there is no program to ask for.
    if (session.cur_depyr_code.isEmpty())
        return;
    const QString program = cmb_program_sel->currentText();
    if (program.isEmpty()) {
        prompt().message(QStringLiteral("請點選『學程分類』!!"));
        return;
    }
    // The program set is the union of the program table and the college-use table, whose class_id
    // takes the place of dep_id. Candidates are that program's relation rows joined to their
    // subjects, limited to the session's unit and to the program code taken from the picker text.
    dm.runQuery(
        dm.q_tmp,
        QStringLiteral(
            "select a.rule_year,a.program_id,a.dep_id,a.depyr_code,e.short_name, "
            "a.program_credit, b.general_id, b.program_type_id,b.program_name , "
            "c.subject_sysno,c.subject_must_sele,d.subject_id, d.subject_name, d.subject_credit, "
            "b.program_must_sele,b.program_memo,b.program_seq,b.program_note,b.unit_level from( "
            "select rule_year,program_id,dep_id ,depyr_code,program_credit from "
            "tavo_dbase..rule_program_basic union select rule_year, "
            "program_id,class_id,depyr_code,program_credit from tavo_dbase..rule_college_use r) "
            "as a left outer join tavo_dbase..rule_program_basic b on a.rule_year=b.rule_year and "
            "a.program_id=b.program_id LEFT JOIN tavo_dbase..rule_program_relation as c on "
            "a.rule_year=c.rule_year and a.dep_id=c.dep_id and a.depyr_code=c.depyr_code and "
            "a.program_id = c.program_id lEFT JOIN tavo_dbase..rule_subject AS d ON "
            "c.rule_year=d.rule_year and c.subject_sysno = d.subject_sysno left join "
            "tavo_dbase..sub_class as e on a.dep_id=e.class_id where b.rule_year='") %
            q(session.cur_rule_year) % QStringLiteral("' and c.dep_id='") % q(session.cur_dep_id) %
            QStringLiteral("' and c.depyr_code='") % q(session.cur_depyr_code) %
            QStringLiteral("' and c.program_id='") % q(entryCode(program)) %
            QStringLiteral("' order by e.college,e.dep_level,a.dep_id ,b.program_seq "
                           ",c.subject_seq"));
    // Each subject goes in as a member entry, the same text form that a double click copies to
    // list_subj_nm and that the duplicate check compares.
    for (dm.q_tmp.first(); !dm.q_tmp.eof(); dm.q_tmp.next())
        list_subj->addItem(memberEntry(dm.q_tmp));
}

void SubjectSelPage::cmb_program_selChange() {
    // Choosing or typing a program reloads its candidate subjects; the member list is left as it
    // is.
    btn_getsubjClick();
}

void SubjectSelPage::adg_subjselClickCell(int row, int /*column*/) {
    if (panel->refusesRowClick(row))
        return;
    // Column 3 holds the group key. load_subjsel_group fills the fields, then its member list is
    // cleared and filled again by this method's own query, ordered by department, class, program
    // sequence and subject order.
    const QString id = trim_spaces(adg_subjsel->cell(3, row));
    load_subjsel_group(id);
    list_subj_nm->clear();
    fillMembers(
        QStringLiteral(
            "select a.dep_id,a.depyr_code,d.program_id,d.program_name,e.subject_sysno,"
            "e.subject_id, e.subject_name,b.subject_n,b.subject_m from "
            "tavo_dbase..rule_program_relation as a join tavo_dbase..rule_subject_selmas as b on "
            "a.rule_year=b.rule_year and a.dep_id=b.dep_id and a.depyr_code=b.depyr_code and "
            "a.program_id=b.program_id join tavo_dbase..rule_subject_seldet as c on "
            "a.rule_year=b.rule_year and a.subject_sysno=c.subject_sysno and "
            "b.subject_selmas_id=c.subject_selmas_id left join tavo_dbase..rule_program_basic as "
            "d on a.rule_year=d.rule_year and a.dep_id=d.dep_id and a.depyr_code=d.depyr_code and "
            "a.program_id=d.program_id left join tavo_dbase..rule_subject as e on "
            "a.rule_year=e.rule_year and a.subject_sysno=e.subject_sysno where b.rule_year='") %
        q(session.cur_rule_year) % QStringLiteral("' and b.dep_id='") % q(session.cur_dep_id) %
        QStringLiteral("' and b.depyr_code='") % q(session.cur_depyr_code) %
        QStringLiteral("' and b.subject_selmas_id='") % q(id) %
        QStringLiteral("' order by a.dep_id,a.depyr_code,d.program_seq,a.subject_seq"));
}

void SubjectSelPage::list_subjDblClick() {
    e_subjnm->clear();
    const QListWidgetItem* chosen = list_subj->currentItem();
    // Acts only on a current candidate that is also selected; e_subjnm is cleared first either
    // way.
    if (!chosen || !chosen->isSelected())
        return;
    const QString entry = chosen->text();
    const QString program = cmb_program_sel->currentText();
    if (program.isEmpty())
        return;
    // Looks for the subject in any group of the same program, year and department. A hit stops the
    // add even when it is in the group being edited.
    dm.runQuery(dm.q_subjsel,
                QStringLiteral("select a.rule_year,a.dep_id,a.program_id, "
                               "a.subject_selmas_id,b.subject_sysno from "
                               "tavo_dbase..rule_subject_selmas as a left join "
                               "tavo_dbase..rule_subject_seldet as b on "
                               "a.subject_selmas_id=b.subject_selmas_id where a.rule_year='") %
                    q(session.cur_rule_year) % QStringLiteral("' and a.dep_id='") %
                    q(session.cur_dep_id) % QStringLiteral("' and a.program_id='") %
                    q(entryCode(program)) % QStringLiteral("' and b.subject_sysno='") %
                    q(entryCode(entry)) % QStringLiteral("'"));
    if (dm.q_subjsel.recordCount() > 0) {
        prompt().message(QStringLiteral("同學程科目N選M組合的科目不可重複，請確認N選M組合科目!!"));
        return;
    }
    // Then refuses an entry whose exact text is already in the member list, which also catches
    // members added in this edit and not yet saved.
    if (!list_subj_nm->findItems(entry, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) {
        prompt().message(entry % QStringLiteral("重複選項，請確認!!"));
        return;
    }
    list_subj_nm->addItem(entry);
    // N is reset to the member count, so adding a third member makes N 3.
    countMembers();
}

void SubjectSelPage::list_subj_nmClick() {
    followCurrentMember();
}

void SubjectSelPage::followCurrentMember() {
    // Outside Updating, e_subjnm is left as it is.
    if (panel->mode != EditPanel::Updating)
        return;
    const QListWidgetItem* member = selectedMember();
    e_subjnm->setText(member ? member->text() : QString());
}

QListWidgetItem* SubjectSelPage::selectedMember() const {
    QListWidgetItem* member = list_subj_nm->currentItem();
    // The current item counts only while it is selected; a current but deselected item gives
    // nullptr.
    return member && member->isSelected() ? member : nullptr;
}

void SubjectSelPage::removeMember(QListWidgetItem* member) {
    if (member)
        std::unique_ptr<QListWidgetItem> removed(list_subj_nm->takeItem(list_subj_nm->row(member)));
}

void SubjectSelPage::countMembers() {
    e_subjsel_n->setText(QString::number(list_subj_nm->count()));
}

// N follows the list, so that a group saved after the double click counts
// exactly the members it keeps.
void SubjectSelPage::list_subj_nmDblClick() {
    QListWidgetItem* member = selectedMember();
    if (!member)
        return;
    // Only in Updating is the removal remembered: updateGroup deletes the stored detail rows of
    // the dropped codes on save. In Adding nothing is stored yet.
    if (panel->mode == EditPanel::Updating)
        m_dropped << entryCode(member->text());
    removeMember(member);
    countMembers();
}

bool SubjectSelPage::deleteMemberNow(QListWidgetItem* member) {
    const QString entry = member->text();
    // Unlike a double click, this deletes the stored member at once once the user confirms; on No
    // it returns false so the caller stops.
    if (!prompt().question(QStringLiteral("確定於修改中刪除『") % entry %
                           QStringLiteral("』之科目?")))
        return false;
    deleteStoredMember(entryCode(entry));
    // The group's own change is no change by another user.
    panel->rememberStoredRow();
    removeMember(member);
    countMembers();
    return true;
}

void SubjectSelPage::deleteStoredMember(const QString& subjectSysno) {
    // Member rows are matched by the group key in e_sel_no plus the subject number.
    const QString group =
        QStringLiteral("subject_selmas_id='") % q(e_sel_no->text()) % QStringLiteral("'");
    const QString member =
        group % QStringLiteral(" and subject_sysno='") % q(subjectSysno) % QStringLiteral("'");
    dm.runQuery(dm.q_subjsel,
                QStringLiteral("select * from tavo_dbase..rule_subject_seldet where ") % member);
    // A member not stored yet, such as one added in this edit, has no row. Then nothing is deleted
    // and subject_n is not recounted, though the caller still removes it from the list.
    if (dm.q_subjsel.recordCount() == 0)
        return;
    dm.runCommand(dm.q_tmp,
                  QStringLiteral("delete tavo_dbase..rule_subject_seldet where ") % member);
    // The member is gone whether or not the group is saved afterwards.
    dm.runCommand(dm.q_tmp,
                  QStringLiteral("update tavo_dbase..rule_subject_selmas with (rowlock) set "
                                 "subject_n=(select count(*) from tavo_dbase..rule_subject_seldet "
                                 "where ") %
                      group % QStringLiteral("), update_date=getdate() where ") % group);
}

bool SubjectSelPage::checkAfterRemoval() {
    // Checked after a removal: M must stay below N. For example, with N 3 and M 2, removing one
    // member makes N 2, the message shows and false stops btn_del_nmClick before it saves.
    if (wholeNumber(e_subjsel_m->text()) >= wholeNumber(e_subjsel_n->text())) {
        prompt().message(msg_m_not_below_n);
        return false;
    }
    if (list_subj_nm->count() == 0) {
        e_subjsel_n->setText(QStringLiteral("0"));
        e_subjsel_m->setText(QStringLiteral("0"));
    }
    return true;
}

void SubjectSelPage::list_subj_nmKeyDown(int key, Qt::KeyboardModifiers /*shift*/) {
    // In Idle any key gets the message. In Adding and Deleting keys are ignored here; only Delete
    // in Updating removes the selected member.
    if (panel->mode == EditPanel::Idle) {
        prompt().message(msg_not_editing);
        return;
    }
    if (panel->mode != EditPanel::Updating || key != Qt::Key_Delete)
        return;
    QListWidgetItem* member = selectedMember();
    // The M-below-N check runs only when the deletion went ahead; its result is not acted on here.
    if (member && deleteMemberNow(member))
        checkAfterRemoval();
}

void SubjectSelPage::btn_del_nmClick() {
    // The fields of p_del_subjnm, e_subjnm among them, are screened before anything else.
    if (ContainsUnsafeInput(p_del_subjnm)) {
        prompt().message(TDM::msg_unsafe_input);
        return;
    }
    if (panel->mode == EditPanel::Idle) {
        prompt().message(msg_not_editing);
        return;
    }
    // No member chosen: nothing to remove and nothing to save.
    QListWidgetItem* member = selectedMember();
    if (!member)
        return;
    // Only in Updating does followCurrentMember write e_subjnm; in Adding it holds text only if
    // the user typed it.
    if (trim_spaces(e_subjnm->text()).isEmpty()) {
        prompt().message(QStringLiteral("請點選欲刪除之科目!!"));
        return;
    }
    if (panel->mode == EditPanel::Updating) {
        // In Updating, the stored member is deleted at once, and the group is saved only if the
        // user confirmed and M still lies below N.
        if (!deleteMemberNow(member) || !checkAfterRemoval())
            return;
    } else if (panel->mode == EditPanel::Adding) {
        removeMember(member);
        countMembers();
    }
    // Saves the whole group through the confirm path: in Adding this stores the new group with the
    // remaining members, and in Updating it writes N, M and credits.
    sel_btn_sureClick();
    e_subjnm->clear();
}

void SubjectSelPage::sel_btn_addClick() {
    p_subj_nm->show();
    cmb_program_sel->show();
    // The panel opens before the program's subjects are read: when that read
    // fails, the program box is open to choose another and 取消 leads out.
    panel->startAdd();
    btn_getsubjClick();
}

void SubjectSelPage::sel_btn_updClick() {
    // The mode is set before the refusal check and put back to Idle when refused, so a refused
    // click leaves no half-open edit.
    panel->mode = EditPanel::Updating;
    if (panel->refusesUpdate()) {
        panel->mode = EditPanel::Idle;
        return;
    }
    // Loads the program's candidate subjects before the panel's edit steps run.
    btn_getsubjClick();
    p_subj_nm->show();
    cmb_program_sel->show();
    grp_subjsel_all->hide();
    // editKey is the key that a cancel's reload and the confirm step's reload use; m_dropped
    // starts empty for this edit.
    panel->editKey = e_sel_no->text();
    m_dropped.clear();
    panel->editableStep();
    panel->editButtonsStep();
    e_subjsel_n->setFocus();
    panel->rememberStep();
    // The stored row is remembered after the fields, as the starting row for the confirm step's
    // changedByOthers.
    panel->rememberStoredRow();
    // e_subjnm picks up a member that was already selected before the edit started.
    followCurrentMember();
}

void SubjectSelPage::sel_btn_delClick() {
    panel->mode = EditPanel::Deleting;
    if (panel->refusesDelete()) {
        panel->mode = EditPanel::Idle;
        return;
    }
    // Deleting keeps the fields closed; only the buttons change, and the confirm click carries out
    // the delete.
    panel->editKey = e_sel_no->text();
    panel->editButtonsStep();
}

void SubjectSelPage::sel_btn_clsClick() {
    // Cancel reloads the group under editKey, then the picker closes and the dropped list is
    // forgotten, so removals made by double click in this edit are not applied.
    panel->cancel({}, [this] { load_subjsel_group(panel->editKey); });
    closeMemberPanel();
}

void SubjectSelPage::closeMemberPanel() {
    m_dropped.clear();
    p_subj_nm->hide();
    grp_subjsel_all->show();
    e_subjnm->clear();
}

void SubjectSelPage::sel_btn_sureClick() {
    // The field panel is screened before any other check.
    if (ContainsUnsafeInput(Panel17)) {
        prompt().message(TDM::msg_unsafe_input);
        return;
    }
    struct Required {
        QLineEdit* field;
        QString whenEmpty;
    };
    // Checked in this order; the first blank field shows its message and stops the save.
    const Required required[] = {
        {e_subjsel_n, QStringLiteral("請填寫『N選』!!")},
        {e_subjsel_m, QStringLiteral("請填寫『選M』!!")},
        {e_subjsel_credit, QStringLiteral("請填寫『至少需修習幾學分』!!")},
    };
    for (const Required& check : required) {
        if (trim_spaces(check.field->text()).isEmpty()) {
            prompt().message(check.whenEmpty);
            return;
        }
    }
    // The program key is taken from the picker text.
    const QString programId = trim_spaces(entryCode(cmb_program_sel->currentText()));
    const int m = wholeNumber(e_subjsel_m->text());
    const int n = wholeNumber(e_subjsel_n->text());
    // M must be strictly below N: N 5 with M 2 passes, while N 3 with M 3, or N 2 with M 3, stops.
    if (!(m < n)) {
        prompt().message(msg_m_not_below_n);
        return;
    }
    // Stored values are trimmed and their digits made half-width, so full-width input saves as
    // plain digits.
    const QString storedN = to_halfwidth_digits(trim_spaces(e_subjsel_n->text()));
    const QString storedM = to_halfwidth_digits(trim_spaces(e_subjsel_m->text()));
    const QString leastCredit = to_halfwidth_digits(trim_spaces(e_subjsel_credit->text()));

    switch (panel->mode) {
    case EditPanel::Adding:
        addGroup(programId, storedN, storedM, leastCredit);
        break;
    case EditPanel::Updating:
        // When another user changed the stored group, the panel reloads it and the picker closes
        // without saving.
        if (panel->changedByOthers([this] { load_subjsel_group(panel->editKey); })) {
            closeMemberPanel();
            return;
        }
        updateGroup(programId, storedN, storedM, leastCredit);
        break;
    case EditPanel::Deleting:
        // A No answer returns here without finish; deleteGroup has already set the panel idle.
        if (!deleteGroup(programId))
            return;
        break;
    default:
        break;
    }
    panel->finish();
    p_subj_nm->hide();
    grp_subjsel_all->show();
    // Listeners hear of the change with the program key, after the panel is idle.
    emitChained(this, &SubjectSelPage::subjectsChanged, programId);
}

void SubjectSelPage::addGroup(const QString& programId, const QString& n, const QString& m,
                              const QString& leastCredit) {
    // One batch gets a number from pGetUniqueKey, adds the rule year times 10000000 to it, inserts
    // the group under that key and selects it as pkey. For example, year 112 and number 5 give
    // 1120000005.
    dm.runQuery(
        dm.q_tmp,
        QStringLiteral("declare @pkey int ,@s1 int exec ACADEMIC..pGetUniqueKey 710,7, 1, @pkey "
                       "output select @s1='") %
            q(session.cur_rule_year) %
            QStringLiteral("' select @pkey=@s1*10000000+@pkey insert "
                           "tavo_dbase..rule_subject_selmas (subject_selmas_id, rule_year, "
                           "dep_id, depyr_code, program_id, subject_n, subject_m "
                           ",least_credit,create_date, update_date) values(@pkey,'") %
            q(session.cur_rule_year) % QStringLiteral("','") % q(session.cur_dep_id) %
            QStringLiteral("','") % q(session.cur_depyr_code) % QStringLiteral("','") %
            q(programId) % QStringLiteral("','") % q(n) % QStringLiteral("','") % q(m) %
            QStringLiteral("','") % q(leastCredit) %
            QStringLiteral("',getdate(),getdate()) select pkey=@pkey"));
    dm.q_tmp.first();
    const QString pkey = dm.q_tmp.fieldText(QStringLiteral("pkey"));
    panel->stored();
    for (int i = 0; i < list_subj_nm->count(); ++i) {
        const QString entry = list_subj_nm->item(i)->text();
        // Entries without a colon are skipped; every entry that memberEntry builds has one.
        if (!entry.contains(QLatin1Char(':')))
            continue;
        // Each member becomes one detail row under pkey, with the session's year.
        dm.runCommand(dm.q_subjseldet,
                      QStringLiteral("insert tavo_dbase..rule_subject_seldet "
                                     "(subject_selmas_id,rule_year, subject_sysno, create_date, "
                                     "update_date) values('") %
                          q(pkey) % QStringLiteral("','") % q(session.cur_rule_year) %
                          QStringLiteral("','") % q(entryCode(entry)) %
                          QStringLiteral("',getdate(),getdate())"));
    }
    load_subjsel_list();
    // Shows the unit's largest key, which is taken as the group just added.
    showNewestGroup();
    prompt().message(QStringLiteral("新增完成!!"));
}

void SubjectSelPage::updateGroup(const QString& programId, const QString& n, const QString& m,
                                 const QString& leastCredit) {
    const QString id = e_sel_no->text();
    // Only N, M and credits are written. The program is part of the match rather than a set value,
    // so it stays as chosen when the group was added.
    dm.runCommand(dm.q_tmp,
                  QStringLiteral("update tavo_dbase..rule_subject_selmas with (rowlock) set "
                                 "subject_n='") %
                      q(n) % QStringLiteral("', subject_m='") % q(m) %
                      QStringLiteral("', least_credit='") % q(leastCredit) %
                      QStringLiteral("', update_date=getdate() where ") % unitCondition({}) %
                      QStringLiteral(" and program_id='") % q(programId) %
                      QStringLiteral("' and subject_selmas_id='") % q(id) % QStringLiteral("'"));
    panel->stored();
    for (int i = 0; i < list_subj_nm->count(); ++i) {
        const QString entry = list_subj_nm->item(i)->text();
        if (!entry.contains(QLatin1Char(':')))
            continue;
        const QString sysno = entryCode(entry);
        // Members already stored are left alone and only new ones are inserted. The subject number
        // goes in unquoted, after checkedSysno makes sure it is digits only.
        dm.runQuery(dm.q_subjseldet,
                    QStringLiteral("select * from tavo_dbase..rule_subject_seldet where "
                                   "subject_selmas_id='") %
                        q(id) % QStringLiteral("' and rule_year='") % q(session.cur_rule_year) %
                        QStringLiteral("' and subject_sysno='") % q(sysno) % QStringLiteral("'"));
        if (dm.q_subjseldet.recordCount() == 0)
            dm.runCommand(dm.q_tmp, QStringLiteral("insert tavo_dbase..rule_subject_seldet "
                                                   "(subject_selmas_id, rule_year,subject_sysno, "
                                                   "create_date, update_date) values('") %
                                        q(id) % QStringLiteral("','") % q(session.cur_rule_year) %
                                        QStringLiteral("',") % checkedSysno(sysno) %
                                        QStringLiteral(",getdate(),getdate())"));
    }
    // Then deletes the stored rows of the members removed by double click during this edit.
    for (const QString& sysno : std::as_const(m_dropped))
        dm.runCommand(dm.q_tmp, QStringLiteral("delete tavo_dbase..rule_subject_seldet where "
                                               "subject_selmas_id='") %
                                    q(id) % QStringLiteral("' and subject_sysno='") % q(sysno) %
                                    QStringLiteral("'"));
    // Emptied after use so that a later save does not repeat the deletes.
    m_dropped.clear();
    load_subjsel_list();
    load_subjsel_group(id);
    prompt().message(QStringLiteral("修改完成!!"));
}

bool SubjectSelPage::deleteGroup(const QString& programId) {
    if (!prompt().question(QStringLiteral("確定要刪除『系統編號:") % e_sel_no->text() %
                           cmb_program_sel->currentText() % e_subjsel_n->text() %
                           QStringLiteral("選") % e_subjsel_m->text() %
                           QStringLiteral("組合及此組合下所有的科目』資料嗎??"))) {
        // On No, the buttons and the mode go back to idle before returning false.
        panel->idleButtonsStep();
        panel->mode = EditPanel::Idle;
        return false;
    }
    const QString id = panel->editKey;
    // One transaction deletes the master row and then each member's detail row, each statement
    // followed by guard. For example, a group with three members sends four deletes.
    QString batch =
        QStringLiteral("BEGIN TRANSACTION delete tavo_dbase..rule_subject_selmas where ") %
        unitCondition({}) % QStringLiteral(" and program_id='") % q(programId) %
        QStringLiteral("' and subject_selmas_id='") % q(id) % QStringLiteral("'") % guard;
    for (int i = 0; i < list_subj_nm->count(); ++i) {
        const QString entry = list_subj_nm->item(i)->text();
        if (!entry.contains(QLatin1Char(':')))
            continue;
        batch +=
            QStringLiteral("delete tavo_dbase..rule_subject_seldet where subject_selmas_id='") %
            q(id) % QStringLiteral("' and rule_year='") % q(session.cur_rule_year) %
            QStringLiteral("' and subject_sysno='") % q(entryCode(entry)) % QStringLiteral("'") %
            guard;
    }
    batch += QStringLiteral("COMMIT TRANSACTION");
    dm.runCommand(dm.q_tmp, batch);
    panel->stored();

    load_subjsel_list();
    // The batch rolls back as a whole when a row it names is gone: the group
    // then stays in the list and the user is told so.
    bool stillStored = false;
    // Grid rows start at 1, and keys are compared trimmed on both sides.
    for (int row = 1; row < adg_subjsel->rowCount(); ++row)
        stillStored = stillStored || trim_spaces(adg_subjsel->cell(3, row)) == trim_spaces(id);
    if (stillStored)
        prompt().warning(
            QStringLiteral("刪除失敗!!此組合的資料已被變更，請重新點選組合後再刪除!!"));
    else
        prompt().info(QStringLiteral("刪除完成!!"));
    // Either way, the unit's newest group is shown afterwards.
    showNewestGroup();
    return true;
}

} // namespace kegui

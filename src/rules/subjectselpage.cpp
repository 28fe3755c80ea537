#include "subjectselpage.h"

#include "app/colorbutton.h"
#include "app/mainwindow.h"
#include "app/stringgrid.h"
#include "data/dm.h"
#include "data/session.h"
#include "data/textutil.h"
#include "login/editpanel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace kegui {
namespace {

template <typename Field> Field* named(const char* name, QWidget* parent) {
    auto* made = new Field(parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

QString q(const QString& text) {
    return quote_sql_text(text);
}

// subject_sysno:subject_name[subject_id], the code part left out when empty.
QString memberEntry(const Dataset& row) {
    const QString id = trim_spaces(row.fieldText(QStringLiteral("subject_id")));
    QString entry = row.fieldText(QStringLiteral("subject_sysno")) % QStringLiteral(":") %
                    row.fieldText(QStringLiteral("subject_name"));
    if (!id.isEmpty())
        entry += QStringLiteral("[") % id % QStringLiteral("]");
    return entry;
}

} // namespace

SubjectSelPage::SubjectSelPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("Tab_bs_subjsel")) {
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

    connect(sel_btn_add, &QPushButton::clicked, this, &SubjectSelPage::sel_btn_addClick);
    connect(sel_btn_upd, &QPushButton::clicked, this, &SubjectSelPage::sel_btn_updClick);
    connect(sel_btn_del, &QPushButton::clicked, this, &SubjectSelPage::sel_btn_delClick);
    connect(sel_btn_sure, &QPushButton::clicked, this, &SubjectSelPage::sel_btn_sureClick);
    connect(sel_btn_cls, &QPushButton::clicked, this, &SubjectSelPage::sel_btn_clsClick);
    connect(btn_getsele, &QPushButton::clicked, this, &SubjectSelPage::btn_getseleClick);
    connect(btn_getsubj, &QPushButton::clicked, this, &SubjectSelPage::btn_getsubjClick);
    connect(adg_subjsel, &StringGrid::clickCell, this, &SubjectSelPage::adg_subjselClickCell);
}

void SubjectSelPage::buildPanelState() {
    EditPanel::Fields fields;
    fields.clear = {e_sel_no, e_subjsel_n, e_subjsel_m, e_subjsel_credit, list_subj_nm};
    fields.open = {e_subjsel_n, e_subjsel_m, e_subjsel_credit};
    fields.white = fields.open;
    fields.readOnly = {e_sel_no, e_subjsel_n, e_subjsel_m, e_subjsel_credit};
    fields.disable = {cmb_program_sel};
    fields.remember = {e_sel_no, e_subjsel_n, e_subjsel_m, e_subjsel_credit};
    panel = new EditPanel(this, {sel_btn_add, sel_btn_upd, sel_btn_del, sel_btn_sure, sel_btn_cls},
                          fields, e_subjsel_m);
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
    adg_subjsel->clearCells();
    adg_subjsel->setRowCount(rows.recordCount() + 1);
    adg_subjsel->setHeaders({QStringLiteral("學程名稱"), QStringLiteral("科目n選m"),
                             QStringLiteral("至少需修習學分"), QStringLiteral("系統碼"),
                             QStringLiteral("學程代碼")});
    rows.first();
    for (int row = 1; row <= rows.recordCount(); ++row, rows.next()) {
        adg_subjsel->setCell(0, row, rows.fieldText(QStringLiteral("program_name")));
        adg_subjsel->setCell(1, row,
                             rows.fieldText(QStringLiteral("subject_n")) % QStringLiteral("選") %
                                 rows.fieldText(QStringLiteral("subject_m")));
        adg_subjsel->setCell(
            2, row, QString::number(rows.fieldDouble(QStringLiteral("least_credit")), 'g', 15));
        adg_subjsel->setCell(3, row, rows.fieldText(QStringLiteral("subject_selmas_id")));
        adg_subjsel->setCell(4, row, rows.fieldText(QStringLiteral("program_id")));
    }
    adg_subjsel->fitColumns();
}

void SubjectSelPage::query_last_subjsel_id() {
    dm.runQuery(dm.q_asubjsel,
                QStringLiteral("select max(subject_selmas_id) as str_subject_selmas_id from "
                               "tavo_dbase..rule_subject_selmas where rule_year='") %
                    q(session.cur_rule_year) % QStringLiteral("' and dep_id='") %
                    q(session.cur_dep_id) % QStringLiteral("' and depyr_code='") %
                    q(session.cur_depyr_code) % QStringLiteral("'"));
}

void SubjectSelPage::fillMembers(const QString& sql) {
    dm.runQuery(dm.q_tmp, sql);
    for (dm.q_tmp.first(); !dm.q_tmp.eof(); dm.q_tmp.next())
        list_subj_nm->addItem(memberEntry(dm.q_tmp));
}

void SubjectSelPage::load_subjsel_group(const QString& subjectSelmasId) {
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
    panel->finish();
}

void SubjectSelPage::btn_getseleClick() {
    load_subjsel_list();
    query_last_subjsel_id();
    dm.q_asubjsel.first();
    load_subjsel_group(dm.q_asubjsel.fieldText(QStringLiteral("str_subject_selmas_id")));
    p_subj_nm->hide();
    grp_subjsel_all->show();
}

void SubjectSelPage::btn_getsubjClick() {
    // The candidate list of the chosen program comes with the member picking.
    p_subj_nm->show();
    list_subj->clear();
    grp_subjsel_all->hide();
}

void SubjectSelPage::adg_subjselClickCell(int row, int /*column*/) {
    if (panel->refusesRowClick(row))
        return;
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

void SubjectSelPage::sel_btn_addClick() {
    panel->mode = EditPanel::Adding;
    p_subj_nm->show();
    cmb_program_sel->show();
    btn_getsubjClick();
    panel->startAdd();
}

void SubjectSelPage::sel_btn_updClick() {
    panel->mode = EditPanel::Updating;
    if (panel->refusesUpdate()) {
        panel->mode = EditPanel::Idle;
        return;
    }
    btn_getsubjClick();
    p_subj_nm->show();
    cmb_program_sel->show();
    grp_subjsel_all->hide();
    panel->editKey = e_sel_no->text();
    panel->editableStep();
    panel->editButtonsStep();
    e_subjsel_n->setFocus();
    panel->rememberStep();
}

void SubjectSelPage::sel_btn_delClick() {
    panel->mode = EditPanel::Deleting;
    if (panel->refusesDelete()) {
        panel->mode = EditPanel::Idle;
        return;
    }
    panel->editKey = e_sel_no->text();
    panel->editButtonsStep();
}

void SubjectSelPage::sel_btn_sureClick() {
    // What the confirm writes comes with the member picking of the feature.
}

void SubjectSelPage::sel_btn_clsClick() {
    panel->cancel({}, [this] { load_subjsel_group(panel->editKey); });
    p_subj_nm->hide();
    grp_subjsel_all->show();
    e_subjnm->clear();
}

} // namespace kegui

#include "programdeppage.h"

#include "app/colorbutton.h"
#include "app/stringgrid.h"
#include "login/editpanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kegui {
namespace {

template <typename Field> Field* named(const char* name, QWidget* parent) {
    auto* made = new Field(parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

QComboBox* codeNameBox(const char* name, QWidget* parent) {
    auto* box = named<QComboBox>(name, parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(14);
    return box;
}

} // namespace

ProgramDepPage::ProgramDepPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("tab_prgdep")) {
    buildPanel();
    buildPanelState();
}

void ProgramDepPage::buildPanel() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);

    Panel11 = named<QWidget>("Panel11", this);
    auto* upper = new QVBoxLayout(Panel11);
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(2);

    Panel16 = named<QWidget>("Panel16", Panel11);
    Panel16->setStyleSheet(QStringLiteral("#Panel16 { background: #c8c88c; }"));
    auto* buttonRow = new QHBoxLayout(Panel16);
    buttonRow->setContentsMargins(4, 2, 4, 2);
    const auto button = [&](const char* name, const QString& caption) {
        auto* made = new ColorButton(QString::fromLatin1(name), caption, Panel16);
        buttonRow->addWidget(made);
        return made;
    };
    dep_btn_add = button("dep_btn_add", QStringLiteral("新增&A"));
    dep_btn_upd = button("dep_btn_upd", QStringLiteral("修改&U"));
    dep_btn_del = button("dep_btn_del", QStringLiteral("刪除&D"));
    dep_btn_sure = button("dep_btn_sure", QStringLiteral("確定&S"));
    dep_btn_cls = button("dep_btn_cls", QStringLiteral("取消&C"));
    btn_get_dep = button("btn_get_dep", QStringLiteral("取得適用系所資料"));
    btn_get_dep->hide();
    buttonRow->addStretch(1);
    upper->addWidget(Panel16);

    Panel22 = named<QWidget>("Panel22", Panel11);
    Panel22->setStyleSheet(QStringLiteral("#Panel22 { background: #d5ecd5; }"));
    auto* grid = new QGridLayout(Panel22);
    grid->setContentsMargins(4, 4, 4, 4);
    const auto label = [&](const char* name, const QString& caption, int row, int col) {
        auto* made = new QLabel(caption, Panel22);
        made->setObjectName(QString::fromLatin1(name));
        grid->addWidget(made, row, col);
        return made;
    };
    e_prg_name = codeNameBox("e_prg_name", Panel22);
    e_prg_class = codeNameBox("e_prg_class", Panel22);
    e_prg_dep = codeNameBox("e_prg_dep", Panel22);
    e_prg_credit = named<QLineEdit>("e_prg_credit", Panel22);
    e_prg_ident = named<QLineEdit>("e_prg_ident", Panel22);
    e_fdep_id = named<QLineEdit>("e_fdep_id", Panel22);
    label("Label45", QStringLiteral("學程名稱"), 0, 0);
    grid->addWidget(e_prg_name, 0, 1);
    label("Label19", QStringLiteral("適用學制"), 0, 2);
    grid->addWidget(e_prg_class, 0, 3);
    label("Label48", QStringLiteral("適用系所"), 1, 0);
    grid->addWidget(e_prg_dep, 1, 1);
    label("Label47", QStringLiteral("學程學分"), 1, 2);
    grid->addWidget(e_prg_credit, 1, 3);
    label("Label49", QStringLiteral("序號"), 2, 0)->hide();
    grid->addWidget(e_prg_ident, 2, 1);
    grid->addWidget(e_fdep_id, 2, 2);
    e_prg_ident->hide();
    e_fdep_id->hide();
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    upper->addWidget(Panel22);

    adg_college = new StringGrid(QStringLiteral("adg_college"), 8, Panel11);
    adg_college->setLineColor(QColor(0, 128, 0));
    upper->addWidget(adg_college, 1);
    column->addWidget(Panel11, 1);

    p_program_dep = named<QWidget>("p_program_dep", this);
    auto* lower = new QVBoxLayout(p_program_dep);
    lower->setContentsMargins(0, 0, 0, 0);
    grp_college = new QGroupBox(QStringLiteral("院基礎學程在各系科目明細"), p_program_dep);
    grp_college->setObjectName(QStringLiteral("grp_college"));
    grp_college->hide();
    lower->addWidget(grp_college);
    column->addWidget(p_program_dep, 1);
    p_program_dep->hide();

    EnterMovesFocus::install({e_prg_credit});

    connect(dep_btn_add, &QPushButton::clicked, this, &ProgramDepPage::dep_btn_addClick);
    connect(dep_btn_upd, &QPushButton::clicked, this, &ProgramDepPage::dep_btn_updClick);
    connect(dep_btn_del, &QPushButton::clicked, this, &ProgramDepPage::dep_btn_delClick);
    connect(dep_btn_sure, &QPushButton::clicked, this, &ProgramDepPage::dep_btn_sureClick);
    connect(dep_btn_cls, &QPushButton::clicked, this, &ProgramDepPage::dep_btn_clsClick);
    connect(btn_get_dep, &QPushButton::clicked, this, &ProgramDepPage::btn_get_depClick);
    connect(adg_college, &StringGrid::clickCell, this, &ProgramDepPage::adg_collegeClickCell);
}

void ProgramDepPage::buildPanelState() {
    EditPanel::Fields fields;
    fields.clear = {e_prg_name, e_prg_dep, e_prg_class, e_prg_ident};
    fields.clearTo = {{e_prg_credit, QStringLiteral("0")}};
    fields.open = {e_prg_class, e_prg_credit, e_prg_ident};
    fields.white = {e_prg_name, e_prg_dep, e_prg_class, e_prg_credit, e_prg_ident};
    fields.readOnly = {e_prg_credit, e_prg_ident};
    fields.disable = {e_prg_name, e_prg_dep, e_prg_class};
    fields.remember = {e_prg_name, e_prg_dep, e_prg_credit, e_prg_ident};
    panel = new EditPanel(this, {dep_btn_add, dep_btn_upd, dep_btn_del, dep_btn_sure, dep_btn_cls},
                          fields, e_prg_name);
    // The program and the department are chosen when an application is added.
    panel->hooks.editable = [this] {
        const bool adding = panel->mode == EditPanel::Adding;
        e_prg_name->setEnabled(adding);
        e_prg_dep->setEnabled(adding);
    };
    panel->finish();
}

void ProgramDepPage::clearPanel() {
    panel->clearStep();
}

void ProgramDepPage::btn_get_depClick() {
    // The applicable-department load comes with its feature.
}

void ProgramDepPage::show_college_use(const QString& /*ident*/) {
    // Filled with the applicable-department feature; ends idle like every
    // show-row step.
    panel->finish();
}

void ProgramDepPage::showNewestCollegeUse() {
    // query_newest_college_use, then show_college_use with its str_ident.
    panel->finish();
}

void ProgramDepPage::dep_btn_addClick() {
    panel->startAdd();
}

void ProgramDepPage::dep_btn_updClick() {
    if (panel->refusesUpdate())
        return;
    panel->editKey = e_prg_ident->text();
    panel->startUpdate();
}

void ProgramDepPage::dep_btn_delClick() {
    if (panel->refusesDelete())
        return;
    panel->startDelete();
}

void ProgramDepPage::dep_btn_sureClick() {
    // What the confirm writes comes with the applicable-department feature.
}

void ProgramDepPage::dep_btn_clsClick() {
    panel->cancel([this] { showNewestCollegeUse(); }, [this] { show_college_use(panel->editKey); });
}

void ProgramDepPage::adg_collegeClickCell(int row, int /*column*/) {
    if (panel->refusesRowClick(row))
        return;
    show_college_use(adg_college->cell(0, row));
}

} // namespace kegui

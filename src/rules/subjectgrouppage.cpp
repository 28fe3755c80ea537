#include "subjectgrouppage.h"

#include "app/colorbutton.h"
#include "app/stringgrid.h"
#include "login/editpanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kegui {
namespace {

QLineEdit* edit(const char* name, QWidget* parent) {
    auto* made = new QLineEdit(parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

QWidget* strip(const char* name, const char* colour, QWidget* parent) {
    auto* made = new QWidget(parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setStyleSheet(QStringLiteral("#%1 { background: %2; }")
                            .arg(QString::fromLatin1(name), QString::fromLatin1(colour)));
    return made;
}

} // namespace

SubjectGroupPage::SubjectGroupPage(Tf_rule_bs& window)
    : Page(window, QStringLiteral("tab_bs_subject_group")) {
    buildPanel();
    buildPanelState();
}

void SubjectGroupPage::buildPanel() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    Panel33 = strip("Panel33", "#c8c88c", this);
    auto* buttonRow = new QHBoxLayout(Panel33);
    buttonRow->setContentsMargins(4, 2, 4, 2);
    const auto button = [](const char* name, const QString& caption, QWidget* parent,
                           QHBoxLayout* row) {
        auto* made = new ColorButton(QString::fromLatin1(name), caption, parent);
        row->addWidget(made);
        return made;
    };
    grp_btn_add = button("grp_btn_add", QStringLiteral("新增&A"), Panel33, buttonRow);
    grp_btn_upd = button("grp_btn_upd", QStringLiteral("修改&U"), Panel33, buttonRow);
    grp_btn_del = button("grp_btn_del", QStringLiteral("刪除&D"), Panel33, buttonRow);
    grp_btn_sure = button("grp_btn_sure", QStringLiteral("確定&S"), Panel33, buttonRow);
    grp_btn_cls = button("grp_btn_cls", QStringLiteral("取消&C"), Panel33, buttonRow);
    buttonRow->addStretch(1);
    column->addWidget(Panel33);

    Panel34 = strip("Panel34", "#d5ecd5", this);
    auto* grid = new QGridLayout(Panel34);
    grid->setContentsMargins(4, 4, 4, 4);
    const auto label = [&](const char* name, const QString& caption, int row, int col) {
        auto* made = new QLabel(caption, Panel34);
        made->setObjectName(QString::fromLatin1(name));
        grid->addWidget(made, row, col);
        return made;
    };
    e_subject_group_id = edit("e_subject_group_id", Panel34);
    e_subject_group_name = edit("e_subject_group_name", Panel34);
    e_subject_group_ename = edit("e_subject_group_ename", Panel34);
    e_group_ident = edit("e_group_ident", Panel34);
    label("Label65", QStringLiteral("課群/學群代號"), 0, 0);
    grid->addWidget(e_subject_group_id, 0, 1);
    label("Label66", QStringLiteral("課群/學群名稱"), 1, 0);
    grid->addWidget(e_subject_group_name, 1, 1);
    label("Label72", QStringLiteral("課群/學群英文"), 2, 0);
    grid->addWidget(e_subject_group_ename, 2, 1);
    label("Label67", QStringLiteral("系統號ident"), 0, 2)->hide();
    grid->addWidget(e_group_ident, 0, 3);
    e_group_ident->hide();
    grid->setColumnStretch(1, 1);
    column->addWidget(Panel34);

    Panel36 = strip("Panel36", "#c8c88c", this);
    auto* orderRow = new QHBoxLayout(Panel36);
    orderRow->setContentsMargins(4, 2, 4, 2);
    btn_group_upClick = button("btn_group_upClick", QStringLiteral("上移&U"), Panel36, orderRow);
    btn_group_down = button("btn_group_down", QStringLiteral("下移&N"), Panel36, orderRow);
    group_btn_save = button("group_btn_save", QStringLiteral("移動存檔&V"), Panel36, orderRow);
    orderRow->addStretch(1);
    column->addWidget(Panel36);

    adg_group = new StringGrid(QStringLiteral("adg_group"), 4, this);
    adg_group->setLineColor(QColor(0, 128, 0));
    column->addWidget(adg_group, 1);

    EnterMovesFocus::install({e_subject_group_name, e_subject_group_ename});

    connect(grp_btn_add, &QPushButton::clicked, this, &SubjectGroupPage::grp_btn_addClick);
    connect(grp_btn_upd, &QPushButton::clicked, this, &SubjectGroupPage::grp_btn_updClick);
    connect(grp_btn_del, &QPushButton::clicked, this, &SubjectGroupPage::grp_btn_delClick);
    connect(grp_btn_sure, &QPushButton::clicked, this, &SubjectGroupPage::grp_btn_sureClick);
    connect(grp_btn_cls, &QPushButton::clicked, this, &SubjectGroupPage::grp_btn_clsClick);
    // This grid shows a row on a double click.
    connect(adg_group, &StringGrid::dblClickCell, this, &SubjectGroupPage::adg_groupDblClickCell);
}

void SubjectGroupPage::buildPanelState() {
    EditPanel::Fields fields;
    const QList<QWidget*> all = {e_group_ident, e_subject_group_id, e_subject_group_name,
                                 e_subject_group_ename};
    fields.clear = all;
    fields.open = {e_subject_group_name, e_subject_group_ename};
    fields.white = fields.open;
    fields.disable = all;
    fields.remember = all;
    panel = new EditPanel(this, {grp_btn_add, grp_btn_upd, grp_btn_del, grp_btn_sure, grp_btn_cls},
                          fields, e_subject_group_name);
    // The key and the ident stay closed while a group is edited.
    panel->hooks.editable = [this] {
        for (QLineEdit* key : {e_group_ident, e_subject_group_id}) {
            key->setEnabled(false);
            EditPanel::setReadOnlyLook(key);
        }
    };
    panel->finish();
}

void SubjectGroupPage::clearPanel() {
    panel->clearStep();
}

void SubjectGroupPage::loadGroups() {
    // load_group_list, query_newest_group and show_group come with the
    // subject-group feature.
}

void SubjectGroupPage::show_group(const QString& /*groupId*/) {
    // Filled with the subject-group feature; ends idle like every show-row step.
    panel->finish();
}

void SubjectGroupPage::showNewestGroup() {
    // query_newest_group, then show_group with its key.
    panel->finish();
}

void SubjectGroupPage::grp_btn_addClick() {
    panel->startAdd();
}

void SubjectGroupPage::grp_btn_updClick() {
    if (panel->refusesUpdate())
        return;
    panel->editKey = e_subject_group_id->text();
    panel->startUpdate();
}

void SubjectGroupPage::grp_btn_delClick() {
    if (panel->refusesDelete())
        return;
    // The reference check of the feature runs here before the delete waits.
    panel->editKey = e_subject_group_id->text();
    grp_del_name = e_subject_group_name->text();
    panel->startDelete();
}

void SubjectGroupPage::grp_btn_sureClick() {
    // What the confirm writes comes with the subject-group feature.
}

void SubjectGroupPage::grp_btn_clsClick() {
    panel->cancel([this] { showNewestGroup(); }, [this] { show_group(panel->editKey); });
}

void SubjectGroupPage::adg_groupDblClickCell(int row, int /*column*/) {
    if (panel->refusesRowClick(row))
        return;
    show_group(adg_group->cell(1, row));
}

} // namespace kegui

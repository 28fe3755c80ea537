/*
 * Shows the subject groups of the session's rule year and unit in a grid and lets the user add,
 * rename, delete and reorder them. An EditPanel holds the mode: the add, update and delete buttons
 * start a mode, and the confirm button checks both names and hands over to addGroup, updateGroup
 * or deleteGroup. Each of these stores, reloads the grid and shows a group. show_group alone fills
 * the fields and sets panel->found, leaving the shown group in dm.q_agroup, where delete reads it;
 * found decides whether moves are allowed. Up and down only reorder grid rows, and save writes
 * that order.
 */
#include "subjectgrouppage.h"

#include "data/dm.h"
#include "data/guardedbatch.h"
#include "data/session.h"
#include "data/textutil.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"
#include "widgets/stringgrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QVBoxLayout>

namespace kegui {
namespace {

// Line break placed between the sentences of the delete refusal message.
const QString lfcr = QStringLiteral("\n\r");

QString q(const QString& text) {
    return quote_sql_text(text);
}

QLineEdit* edit(const char* name, QWidget* parent) {
    auto* made = new QLineEdit(parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

// Builds a coloured band; the "#name" selector limits the background to this widget, so the
// buttons and fields inside keep their own look.
QWidget* strip(const char* name, const char* colour, QWidget* parent) {
    auto* made = new QWidget(parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setStyleSheet(QStringLiteral("#%1 { background: %2; }")
                            .arg(QString::fromLatin1(name), QString::fromLatin1(colour)));
    return made;
}

} // namespace

// buildPanel must run first, because buildPanelState hands the widgets it creates to the
// EditPanel.
SubjectGroupPage::SubjectGroupPage(TDM& dm, Session& session)
    : Page(dm, session, QStringLiteral("tab_bs_subject_group")) {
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
    // Creates a ColorButton inside the given band, appends it to that band's row and returns it so
    // the caller can keep it as a member.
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
    // Places a caption in the given cell of Panel34's grid and returns it, so the ident's caption
    // can be hidden along with the ident field.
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
    // Hidden together with e_group_ident below; show_group still fills that field.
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

    // Four columns, in the order load_group_list fills them: sequence, id, name, English name.
    // Column 1, the id, is what double click and save read.
    adg_group = new StringGrid(QStringLiteral("adg_group"), 4, this);
    adg_group->setLineColor(QColor(0, 128, 0));
    column->addWidget(adg_group, 1);

    EnterMovesFocus::install({e_subject_group_name, e_subject_group_ename});

    connectGuarded(grp_btn_add, &QPushButton::clicked, this, &SubjectGroupPage::grp_btn_addClick);
    connectGuarded(grp_btn_upd, &QPushButton::clicked, this, &SubjectGroupPage::grp_btn_updClick);
    connectGuarded(grp_btn_del, &QPushButton::clicked, this, &SubjectGroupPage::grp_btn_delClick);
    connectGuarded(grp_btn_sure, &QPushButton::clicked, this, &SubjectGroupPage::grp_btn_sureClick);
    connectGuarded(grp_btn_cls, &QPushButton::clicked, this, &SubjectGroupPage::grp_btn_clsClick);
    connectGuarded(btn_group_upClick, &QPushButton::clicked, this,
                   &SubjectGroupPage::btn_group_upClickClick);
    connectGuarded(btn_group_down, &QPushButton::clicked, this,
                   &SubjectGroupPage::btn_group_downClick);
    connectGuarded(group_btn_save, &QPushButton::clicked, this,
                   &SubjectGroupPage::group_btn_saveClick);
    // This grid shows a row on a double click.
    connectGuarded(adg_group, &StringGrid::dblClickCell, this,
                   &SubjectGroupPage::adg_groupDblClickCell);
}

// All four fields are cleared, disabled and remembered, but only the two names are opened and
// given the white look, so the id and ident are shown yet never typed. storedRow returns the
// stored row for panel->editKey. finish comes last, once fields and hooks are set.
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
    panel->storedRow = [this] {
        return dm.storedRows(
            QStringLiteral(
                "select * from tavo_dbase..rule_subject_group where subject_group_id='") %
            q(panel->editKey) % QStringLiteral("'"));
    };
    // The key and the ident stay closed while a group is edited.
    panel->hooks.editable = [this] {
        for (QLineEdit* key : {e_group_ident, e_subject_group_id}) {
            key->setEnabled(false);
            EditPanel::setReadOnlyLook(key);
        }
    };
    panel->finish();
}

// These three give out the panel's mode, found flag and edit key without handing over the panel
// itself.
int SubjectGroupPage::grp_mode() const {
    return panel->mode;
}
const QString& SubjectGroupPage::grp_found() const {
    return panel->found;
}
const QString& SubjectGroupPage::grp_edit_id() const {
    return panel->editKey;
}

void SubjectGroupPage::clearPanel() {
    panel->clearStep();
}

// WHERE fragment for the session's year, dep_id and depyr_code. It is shared by the list, the
// newest-group lookup, show_group, add, update and delete, so all of them see the same unit.
QString SubjectGroupPage::unitCondition() const {
    return QStringLiteral("rule_year='") % q(session.cur_rule_year) %
           QStringLiteral("' and dep_id='") % q(session.cur_dep_id) %
           QStringLiteral("' and depyr_code='") % q(session.cur_depyr_code) % QStringLiteral("'");
}

// Refreshes the grid, then shows the group with the largest id.
void SubjectGroupPage::loadGroups() {
    load_group_list();
    showNewestGroup();
}

// Rebuilds the grid from dm.q_group in group_seq order. Row 0 holds the captions, so record n
// lands on grid row n; three groups give rows 0 to 3, which the move and save code rely on.
void SubjectGroupPage::load_group_list() {
    dm.runQuery(dm.q_group,
                QStringLiteral("select *   from  tavo_dbase..rule_subject_group  where ") %
                    unitCondition() % QStringLiteral(" order by group_seq"));
    Dataset& rows = dm.q_group;
    adg_group->reset(rows.recordCount(),
                     {QStringLiteral("課群/學群序號"), QStringLiteral("課群/學群代碼"),
                      QStringLiteral("課群/學群名稱"), QStringLiteral("課群/學群英文")});
    rows.first();
    for (int row = 1; row <= rows.recordCount(); ++row, rows.next()) {
        adg_group->setCell(0, row, rows.fieldText(QStringLiteral("group_seq")));
        adg_group->setCell(1, row, rows.fieldText(QStringLiteral("subject_group_id")));
        adg_group->setCell(2, row, rows.fieldText(QStringLiteral("subject_group_name")));
        adg_group->setCell(3, row, rows.fieldText(QStringLiteral("subject_group_ename")));
    }
    adg_group->fitColumns();
}

// Returns the unit's largest subject_group_id as text, counting NULL ids as 0. It is read from
// dm.q_agroup, which show_group then reuses for the group itself.
QString SubjectGroupPage::query_newest_group() {
    dm.runQuery(dm.q_agroup, QStringLiteral("select max(isnull(subject_group_id,0)) as "
                                            "str_subject_group_id  from  "
                                            "tavo_dbase..rule_subject_group where ") %
                                 unitCondition());
    QThread::msleep(5);
    dm.q_agroup.first();
    return dm.q_agroup.fieldText(QStringLiteral("str_subject_group_id"));
}

// Loads one group of the unit into the four fields and sets panel->found to "true". With no
// matching row, the fields keep their earlier text and found becomes "false", which makes
// refusesMove block the move buttons. panel->finish runs in both cases.
void SubjectGroupPage::show_group(const QString& groupId) {
    dm.runQuery(dm.q_agroup,
                QStringLiteral("SELECT *  FROM TAVO_DBASE..rule_subject_group  where ") %
                    unitCondition() % QStringLiteral(" and subject_group_id='") % q(groupId) %
                    QStringLiteral("' order by group_seq"));
    Dataset& row = dm.q_agroup;
    if (row.recordCount() == 0) {
        panel->found = QStringLiteral("false");
    } else {
        row.first();
        e_group_ident->setText(row.fieldText(QStringLiteral("ident")));
        e_subject_group_id->setText(row.fieldText(QStringLiteral("subject_group_id")));
        e_subject_group_name->setText(row.fieldText(QStringLiteral("subject_group_name")));
        e_subject_group_ename->setText(row.fieldText(QStringLiteral("subject_group_ename")));
        panel->found = QStringLiteral("true");
    }
    panel->finish();
}

void SubjectGroupPage::showNewestGroup() {
    show_group(query_newest_group());
}

// Column 1 holds the group id, so the clicked column does not matter.
void SubjectGroupPage::adg_groupDblClickCell(int row, int /*column*/) {
    if (panel->refusesRowClick(row))
        return;
    show_group(adg_group->cell(1, row));
}

void SubjectGroupPage::grp_btn_addClick() {
    panel->startAdd();
}

void SubjectGroupPage::grp_btn_updClick() {
    if (panel->refusesUpdate())
        return;
    // The edit key is taken from the id field that show_group filled.
    panel->editKey = e_subject_group_id->text();
    panel->startUpdate();
}

// Deletes the group last shown. The mode is Deleting from here on and falls back to Idle when
// rule_program_subject_group still refers to the group. Otherwise startDelete leaves the rest to
// the confirm button, which asks once more in deleteGroup. grp_del_name keeps the name for both
// messages.
void SubjectGroupPage::grp_btn_delClick() {
    if (panel->refusesDelete())
        return;
    panel->mode = EditPanel::Deleting;
    // The group last read by show_group.
    panel->editKey = dm.q_agroup.fieldText(QStringLiteral("subject_group_id"));
    grp_del_name = dm.q_agroup.fieldText(QStringLiteral("subject_group_name"));
    dm.runQuery(dm.q_relation,
                QStringLiteral("select * from tavo_dbase..rule_program_subject_group  where "
                               "subject_group_id='") %
                    q(panel->editKey) % QStringLiteral("' order by subject_group_id"));
    if (dm.q_relation.recordCount() > 0) {
        const QString& name = grp_del_name;
        prompt().message(
            QStringLiteral("課規科目明細已維護『") % name % QStringLiteral("』資料，不可刪除!!") %
            lfcr % QStringLiteral("若想刪除『") % name % QStringLiteral("』，") % lfcr %
            QStringLiteral("請先刪除課規『") % name % QStringLiteral("』的相關科目明細!!"));
        panel->mode = EditPanel::Idle;
        return;
    }
    panel->startDelete();
}

void SubjectGroupPage::grp_btn_sureClick() {
    // Both names are required in every mode, including delete, where the fields hold the shown
    // group.
    if (trim_spaces(e_subject_group_name->text()).isEmpty()) {
        prompt().message(QStringLiteral("請填寫 \"課程課群名稱\" !"));
        return;
    }
    if (trim_spaces(e_subject_group_ename->text()).isEmpty()) {
        prompt().message(QStringLiteral("請填寫 \"課程課群英文\" !"));
        return;
    }
    switch (panel->mode) {
    case EditPanel::Adding:
        addGroup();
        break;
    case EditPanel::Updating:
        // When the stored row changed after editing began, the callback shows the group again and
        // the update is dropped.
        if (panel->changedByOthers([this] { show_group(panel->editKey); }))
            return;
        updateGroup();
        break;
    case EditPanel::Deleting:
        if (!deleteGroup())
            return; // No: back to idle already
        break;
    default:
        break;
    }
    panel->finish();
}

// Appends the group at the end of the order: group_seq is the unit's largest plus 10, so after 10,
// 20 and 30 it gets 40. The id is the key from ACADEMIC..pGetUniqueKey plus the year times
// 10000000; year 113 and key 42 give 1130000042.
void SubjectGroupPage::addGroup() {
    dm.runQuery(dm.q_tmp, QStringLiteral("select max(group_seq) as str_m  from "
                                         "tavo_dbase..rule_subject_group where ") %
                              unitCondition());
    dm.q_tmp.first();
    const qlonglong seq = dm.q_tmp.fieldInt(QStringLiteral("str_m")) + 10;
    dm.runCommand(
        dm.q_tmp,
        QStringLiteral("declare @pkey int ,@s1 int  exec ACADEMIC..pGetUniqueKey 710,9, 1, @pkey "
                       "output  select @s1='") %
            q(session.cur_rule_year) %
            QStringLiteral("' select @pkey=@s1*10000000+@pkey insert into "
                           "TAVO_DBASE..rule_subject_group  ( subject_group_id,rule_year, "
                           "dep_id,depyr_code,  subject_group_name,subject_group_ename,  "
                           "group_seq, create_date, update_date)  values( @pkey,'") %
            q(trim_spaces(session.cur_rule_year)) % QStringLiteral("','") %
            q(trim_spaces(session.cur_dep_id)) % QStringLiteral("','") %
            q(trim_spaces(session.cur_depyr_code)) % QStringLiteral("','") %
            q(trim_spaces(e_subject_group_name->text())) % QStringLiteral("','") %
            q(trim_spaces(e_subject_group_ename->text())) % QStringLiteral("','") %
            QString::number(seq) % QStringLiteral("',getdate(),getdate())"));
    panel->stored();
    load_group_list();
    showNewestGroup();
    prompt().message(QStringLiteral("新增完成!!"));
}

// Renames the group under panel->editKey within the unit; the id and the sequence stay as they
// are.
void SubjectGroupPage::updateGroup() {
    dm.runCommand(dm.q_tmp, QStringLiteral("update TAVO_DBASE..rule_subject_group  set "
                                           "subject_group_name='") %
                                q(trim_spaces(e_subject_group_name->text())) %
                                QStringLiteral("',  subject_group_ename='") %
                                q(trim_spaces(e_subject_group_ename->text())) %
                                QStringLiteral("' where ") % unitCondition() %
                                QStringLiteral(" and subject_group_id='") % q(panel->editKey) %
                                QStringLiteral("'"));
    panel->stored();
    prompt().message(QStringLiteral("修改完成!!"));
    load_group_list();
    show_group(panel->editKey);
}

// When the user declines, it puts the buttons and the mode back to idle and returns false, so
// grp_btn_sureClick skips finish. Otherwise it deletes the group by id within the unit, reloads
// the grid and shows the group with the largest remaining id.
bool SubjectGroupPage::deleteGroup() {
    if (!prompt().question(QStringLiteral("確定要刪除『") % grp_del_name %
                           QStringLiteral("』資料嗎??"))) {
        panel->idleButtonsStep();
        panel->mode = EditPanel::Idle;
        return false;
    }
    dm.runCommand(dm.q_tmp, QStringLiteral("delete  TAVO_DBASE..rule_subject_group  where "
                                           "subject_group_id='") %
                                q(panel->editKey) % QStringLiteral("' and ") % unitCondition());
    panel->stored();
    prompt().info(QStringLiteral("刪除完成"));
    load_group_list();
    showNewestGroup();
    return true;
}

void SubjectGroupPage::grp_btn_clsClick() {
    // Gives the panel two ways to restore the display, showing the group with the largest id or
    // showing the group under editKey again; the panel chooses which one runs.
    panel->cancel([this] { showNewestGroup(); }, [this] { show_group(panel->editKey); });
}

// Moves are refused only when the last show_group found no group; any other found value lets them
// go ahead.
bool SubjectGroupPage::refusesMove() const {
    if (panel->found != QLatin1String("false"))
        return false;
    prompt().message(QStringLiteral("目前無移動科目!!"));
    return true;
}

void SubjectGroupPage::btn_group_upClickClick() {
    if (refusesMove())
        return;
    const int row = adg_group->currentGridRow();
    // Row 0 is the caption row, so row 1 is already at the top.
    if (row <= 1)
        return;
    adg_group->swapRows(row, row - 1, 1); // the sequence column stays until the order is saved
    adg_group->setCurrentGridRow(row - 1);
}

void SubjectGroupPage::btn_group_downClick() {
    if (refusesMove())
        return;
    const int row = adg_group->currentGridRow();
    // The last data row is rowCount() - 1, and row 0 is the caption row, so neither moves down.
    if (row <= 0 || row >= adg_group->rowCount() - 1)
        return;
    adg_group->swapRows(row, row + 1, 1);
    adg_group->setCurrentGridRow(row + 1);
}

// Renumbers the groups in the grid's current order, 10 apart: three rows get 10, 20 and 30,
// whatever sequences they had before. All the updates go in one GuardedBatch, and the grid is
// reloaded after either outcome so it shows what is stored.
void SubjectGroupPage::group_btn_saveClick() {
    if (refusesMove())
        return;
    // All numbers or none: one batch, so no pause between its statements.
    GuardedBatch batch;
    for (int row = 1; row < adg_group->rowCount(); ++row)
        batch.one(QStringLiteral("update tavo_dbase..rule_subject_group  set group_seq='") %
                  QString::number(row * 10) % QStringLiteral("' where subject_group_id='") %
                  q(adg_group->cell(1, row)) % QStringLiteral("'"));
    prompt().message(batch.run(dm, dm.q_tmp) ? QStringLiteral("存檔成功!!")
                                             : EditPanel::msg_changed);
    load_group_list();
}

} // namespace kegui

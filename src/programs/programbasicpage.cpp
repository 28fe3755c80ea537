/*
 * Runs the program page: a button strip, edit fields for one program, a hidden department list, an
 * order strip and an eleven-column grid of the unit's programs. An EditPanel built in
 * buildPanelState holds the editing state (mode, found, sameUnit, editKey), and the page both
 * reads and sets it. load_program_list fills the grid from dm.q_program and emits the program
 * choices. show_program reads one program into dm.q_aprogram and the fields. btn_sureClick checks
 * the fields and calls addProgram, updateProgram or deleteProgram according to panel->mode. Each
 * of these stores, then rereads the list and shows a program. The up and down buttons move grid
 * rows only, and btn_saveClick stores the new order.
 */
#include "programbasicpage.h"

#include "data/dberror.h"
#include "data/dm.h"
#include "data/guardedbatch.h"
#include "data/session.h"
#include "data/textutil.h"
#include "data/unitstatements.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/entrytext.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace kegui {
namespace {

// Line break placed between the sentences of btn_delClick's refusal messages.
const QString lfcr = QStringLiteral("\n\r");

QString q(const QString& text) {
    return quote_sql_text(text);
}

// The shortest decimal form of a stored number: 3.0 shows as 3.
QString shortDecimal(double value) {
    // Fifteen significant digits in 'g' form drop trailing zeros: 3.0 gives "3" and 2.5 gives
    // "2.5".
    return QString::number(value, 'g', 15);
}

// Makes a named ColorButton and appends it to the given row layout.
ColorButton* button(const char* name, const QString& caption, QWidget* parent, QBoxLayout* row) {
    auto* made = new ColorButton(QString::fromLatin1(name), caption, parent);
    row->addWidget(made);
    return made;
}

// Makes a widget of any type with an object name; the caller places it in a layout.
template <typename Field> Field* field(const char* name, QWidget* parent) {
    auto* made = new Field(parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

} // namespace

ProgramBasicPage::ProgramBasicPage(TDM& dm, Session& session)
    : Page(dm, session, QStringLiteral("tab_prg")) {
    // The widgets must exist before buildPanelState hands them to the EditPanel.
    buildPanel();
    buildPanelState();
}

void ProgramBasicPage::buildPanel() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("p_btn_prg"));
    // The stylesheet selects the strip by object name, so the colour does not spread to the
    // buttons inside it.
    buttons->setStyleSheet(QStringLiteral("#p_btn_prg { background: #c8c88c; }"));
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(4, 2, 4, 2);
    btn_add = button("btn_add", QStringLiteral("新增&A"), buttons, buttonRow);
    btn_upd = button("btn_upd", QStringLiteral("修改&U"), buttons, buttonRow);
    btn_del = button("btn_del", QStringLiteral("刪除&D"), buttons, buttonRow);
    btn_sure = button("btn_sure", QStringLiteral("確定&S"), buttons, buttonRow);
    btn_cls = button("btn_cls", QStringLiteral("取消&C"), buttons, buttonRow);
    buttonRow->addStretch(1);
    column->addWidget(buttons);

    auto* fields = new QWidget(this);
    fields->setObjectName(QStringLiteral("p_prg"));
    fields->setStyleSheet(QStringLiteral("#p_prg { background: #d5ecd5; }"));
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(4, 4, 4, 4);
    const auto label = [&](const QString& caption, int row, int col) {
        grid->addWidget(new QLabel(caption, fields), row, col);
    };

    e_program_id = field<QLineEdit>("e_program_id", fields);
    showWholeKeys({e_program_id});
    e_program_type_id = field<QComboBox>("e_program_type_id", fields);
    e_program_type_id->setMinimumContentsLength(12);
    e_program_must_sele = field<QComboBox>("e_program_must_sele", fields);
    // Typed text is kept, but it is never added to the 必/選 items.
    e_program_must_sele->setEditable(true);
    e_program_must_sele->setInsertPolicy(QComboBox::NoInsert);
    e_program_must_sele->addItems({QStringLiteral("必"), QStringLiteral("選")});
    e_program_credit = field<QLineEdit>("e_program_credit", fields);
    e_program_name = field<QLineEdit>("e_program_name", fields);
    e_program_engname = field<QLineEdit>("e_program_engname", fields);
    e_program_note = field<QLineEdit>("e_program_note", fields);
    e_program_memo = field<QPlainTextEdit>("e_program_memo", fields);
    e_program_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e_program_engmemo = field<QPlainTextEdit>("e_program_engmemo", fields);
    e_program_engmemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e_program_dep_id = field<QLineEdit>("e_program_dep_id", fields);
    // These two fields stay hidden. They carry the "/"-separated class ids and names shown by
    // show_program, and the add and update statements store the ids.
    e_program_dep_id->hide();
    e_program_dep_name = field<QLineEdit>("e_program_dep_name", fields);
    e_program_dep_name->hide();

    label(QStringLiteral("學程代號"), 0, 0);
    grid->addWidget(e_program_id, 0, 1);
    label(QStringLiteral("學程類別"), 0, 2);
    grid->addWidget(e_program_type_id, 0, 3);
    label(QStringLiteral("必選修"), 0, 4);
    grid->addWidget(e_program_must_sele, 0, 5);
    label(QStringLiteral("學程學分數"), 0, 6);
    grid->addWidget(e_program_credit, 0, 7);
    label(QStringLiteral("學程名稱"), 1, 0);
    grid->addWidget(e_program_name, 1, 1, 1, 7);
    label(QStringLiteral("學程英文名稱"), 2, 0);
    grid->addWidget(e_program_engname, 2, 1, 1, 7);
    label(QStringLiteral("學程備註(至多25個字)"), 3, 0);
    grid->addWidget(e_program_note, 3, 1, 1, 7);
    // The rule texts' captions sit above them: beside them they would widen
    // the columns of the short fields above, and the window with them.
    grid->addWidget(new QLabel(QStringLiteral("重要相關規定_中文"), fields), 4, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("重要相關規定_英文"), fields), 4, 4, 1, 4);
    grid->addWidget(e_program_memo, 5, 0, 1, 4);
    grid->addWidget(e_program_engmemo, 5, 4, 1, 4);
    // Columns 3 and 7 end the two halves that the rule texts span (0–3 and 4–7), so both halves
    // widen equally.
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(7, 1);
    column->addWidget(fields);

    // The departments of a stored program, kept out of sight.
    p_program_dep_list = new QWidget(this);
    p_program_dep_list->setObjectName(QStringLiteral("p_program_dep_list"));
    list_program_dep = field<QListWidget>("list_program_dep", p_program_dep_list);
    p_program_dep_list->hide();

    auto* order = new QWidget(this);
    order->setObjectName(QStringLiteral("p_program_order"));
    order->setStyleSheet(QStringLiteral("#p_program_order { background: #c8c88c; }"));
    auto* orderRow = new QHBoxLayout(order);
    orderRow->setContentsMargins(4, 2, 4, 2);
    btn_program_up = button("btn_program_up", QStringLiteral("上移&U"), order, orderRow);
    btn_program_down = button("btn_program_down", QStringLiteral("下移&N"), order, orderRow);
    btn_save = button("btn_save", QStringLiteral("移動存檔&V"), order, orderRow);
    orderRow->addStretch(1);
    column->addWidget(order);

    // Eleven columns, one for each header set in load_program_list.
    adg_program = new StringGrid(QStringLiteral("adg_program"), 11, this);
    adg_program->setLineColor(QColor(0, 128, 0));
    column->addWidget(adg_program, 1);

    // The tab order follows the order in which the fields are filled, from the type to the English
    // rule text.
    setTabOrder(e_program_type_id, e_program_must_sele);
    setTabOrder(e_program_must_sele, e_program_credit);
    setTabOrder(e_program_credit, e_program_name);
    setTabOrder(e_program_name, e_program_engname);
    setTabOrder(e_program_engname, e_program_note);
    setTabOrder(e_program_note, e_program_memo);
    setTabOrder(e_program_memo, e_program_engmemo);

    // The two plain-text rule fields are not in the list, so Enter keeps its usual behaviour
    // there.
    EnterMovesFocus::install({e_program_type_id, e_program_must_sele, e_program_credit,
                              e_program_name, e_program_engname, e_program_note});
    // The filter reruns e_program_type_idChange whenever the type chooser gains or loses focus;
    // see eventFilter.
    e_program_type_id->installEventFilter(this);

    // Typed letters of the credit show in upper case.
    connectGuarded(e_program_credit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires only on user edits, not on setText, so this setText does not call the
        // lambda again. The cursor is put back because setText moves it to the end.
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = e_program_credit->cursorPosition();
            e_program_credit->setText(upper);
            e_program_credit->setCursorPosition(cursor);
        }
    });

    connectGuarded(btn_add, &QPushButton::clicked, this, &ProgramBasicPage::btn_addClick);
    connectGuarded(btn_upd, &QPushButton::clicked, this, &ProgramBasicPage::btn_updClick);
    connectGuarded(btn_del, &QPushButton::clicked, this, &ProgramBasicPage::btn_delClick);
    connectGuarded(btn_sure, &QPushButton::clicked, this, &ProgramBasicPage::btn_sureClick);
    connectGuarded(btn_cls, &QPushButton::clicked, this, &ProgramBasicPage::btn_clsClick);
    connectGuarded(btn_program_up, &QPushButton::clicked, this,
                   &ProgramBasicPage::btn_program_upClick);
    connectGuarded(btn_program_down, &QPushButton::clicked, this,
                   &ProgramBasicPage::btn_program_downClick);
    connectGuarded(btn_save, &QPushButton::clicked, this, &ProgramBasicPage::btn_saveClick);
    connectGuarded(adg_program, &StringGrid::clickCell, this,
                   &ProgramBasicPage::adg_programClickCell);
    // Only the user's choice marks the program: restoring a snapshot must not.
    connectGuarded(e_program_type_id, &QComboBox::activated, this,
                   &ProgramBasicPage::e_program_type_idChange);
}

// Hands each role's widget list to the EditPanel. The credit field is cleared to "0" rather than
// to empty, and the white list is the open list plus the hidden department ids.
void ProgramBasicPage::buildPanelState() {
    EditPanel::Fields fields;
    fields.clear = {e_program_id,       e_program_name,    e_program_engname, e_program_must_sele,
                    e_program_memo,     e_program_engmemo, e_program_note,    e_program_dep_id,
                    e_program_dep_name, e_program_type_id, list_program_dep};
    fields.clearTo = {{e_program_credit, QStringLiteral("0")}};
    fields.open = {e_program_name,    e_program_engname, e_program_credit,    e_program_memo,
                   e_program_engmemo, e_program_note,    e_program_must_sele, e_program_type_id};
    fields.white = fields.open;
    fields.white.append(e_program_dep_id);
    fields.readOnly = {e_program_id,     e_program_name,   e_program_engname,
                       e_program_credit, e_program_memo,   e_program_engmemo,
                       e_program_note,   e_program_dep_id, e_program_dep_name};
    fields.disable = {e_program_must_sele, e_program_type_id};
    fields.remember = {e_program_id,      e_program_name,   e_program_engname, e_program_must_sele,
                       e_program_type_id, e_program_credit, e_program_memo,    e_program_engmemo,
                       e_program_note,    e_program_dep_id, e_program_dep_name};
    panel = new EditPanel(this, {btn_add, btn_upd, btn_del, btn_sure, btn_cls}, fields,
                          e_program_type_id);
    // Reads the row of panel->editKey afresh from the table.
    panel->storedRow = [this] {
        return dm.storedRows(
            QStringLiteral("select * from tavo_dbase..rule_program_basic where program_id='") %
            q(panel->editKey) % QStringLiteral("'"));
    };
    // The clear step also empties the subject panel's three choosers.
    panel->hooks.clear = [this] { emit panelCleared(); };
    // Called only after the callbacks are set, so the panel starts with them in place.
    panel->finish();
}

// Read-only views of the panel's state for callers outside the page.
int ProgramBasicPage::prg_mode() const {
    return panel->mode;
}
const QString& ProgramBasicPage::prg_found() const {
    return panel->found;
}
const QString& ProgramBasicPage::prg_same_unit() const {
    return panel->sameUnit;
}
const QString& ProgramBasicPage::prg_edit_id() const {
    return panel->editKey;
}

// Runs the panel's clear step, which also emits panelCleared.
void ProgramBasicPage::clearPanel() {
    panel->clearStep();
}

// Focus events are only observed here; they still go on to Page::eventFilter, so nothing is
// swallowed.
bool ProgramBasicPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == e_program_type_id) {
        if (event->type() == QEvent::FocusIn)
            e_program_type_idEnter();
        else if (event->type() == QEvent::FocusOut)
            e_program_type_idExit();
    }
    return Page::eventFilter(watched, event);
}

// With nullptr the statement lists all of the unit's programs; with an id it lists only that
// program.
QString ProgramBasicPage::programListSql(const QString* programId) const {
    return unitsql::programList(session.cur_rule_year, session.cur_dep_id, session.cur_depyr_code,
                                programId);
}

// Row 0 holds the headers, and rows 1 to recordCount follow dm.q_program's cursor.
void ProgramBasicPage::load_program_list() {
    dm.runQuery(dm.q_program, programListSql(nullptr));
    Dataset& rows = dm.q_program;

    adg_program->reset(rows.recordCount(),
                       {QStringLiteral("學程序號"), QStringLiteral("學程代碼"),
                        QStringLiteral("學程類別"), QStringLiteral("學程名稱"),
                        QStringLiteral("學程英文名稱"), QStringLiteral("學分數"),
                        QStringLiteral("必選修"), QStringLiteral("學程選修N選M"),
                        QStringLiteral("學程重要相關規定"), QStringLiteral("學程備註"),
                        QStringLiteral("院系學程")});

    // The other pages' program choosers empty now and fill once the list is read.
    emit programChoicesChanged({});
    QStringList choices;

    rows.first();
    for (int row = 1; row <= rows.recordCount(); ++row, rows.next()) {
        const QString programId = rows.fieldText(QStringLiteral("program_id"));
        const QString programN = rows.fieldText(QStringLiteral("program_n"));
        adg_program->setCell(0, row, rows.fieldText(QStringLiteral("program_seq")));
        adg_program->setCell(1, row, programId);
        // Runs one type lookup on dm.q_tmp for each row; this is safe only because the loop walks
        // dm.q_program.
        adg_program->setCell(
            2, row, get_program_type_name(rows.fieldText(QStringLiteral("program_type_id"))));
        adg_program->setCell(3, row, rows.fieldText(QStringLiteral("program_name")));
        adg_program->setCell(4, row, rows.fieldText(QStringLiteral("program_engname")));
        adg_program->setCell(5, row,
                             shortDecimal(rows.fieldDouble(QStringLiteral("program_credit"))));
        adg_program->setCell(6, row, rows.fieldText(QStringLiteral("program_must_sele")));
        // For example, program_n 3 and program_m 2 show as "3選2"; an empty program_n leaves the
        // cell empty.
        adg_program->setCell(7, row,
                             programN.isEmpty() ? QString()
                                                : programN % QStringLiteral("選") %
                                                      rows.fieldText(QStringLiteral("program_m")));
        adg_program->setCell(8, row, rows.fieldText(QStringLiteral("program_memo")));
        adg_program->setCell(9, row, rows.fieldText(QStringLiteral("program_note")));
        adg_program->setCell(10, row, rows.fieldText(QStringLiteral("unit_level")));

        // Same "code:name" form as the lineage chooser.
        choices << programId % QStringLiteral(":") % rows.fieldText(QStringLiteral("program_name"));
    }
    emit programChoicesChanged(choices);
    adg_program->fitColumns();
}

// A 院 gets '1','3','4' from year 110 on, '1','4' for years 106 to 109 and '1','3' before that;
// every other unit kind gets '1','2','3'. For example, "108" gives '1','4'. A year that toInt
// cannot read counts as 0, so a 院 then gets '1','3'.
void ProgramBasicPage::loadProgramTypes() {
    const int year = session.cur_rule_year.toInt();
    QString list = QStringLiteral("'1','2','3'");
    if (session.cur_unit_kind == QStringLiteral("院")) {
        if (year >= 110)
            list = QStringLiteral("'1','3','4'");
        else if (year >= 106)
            list = QStringLiteral("'1','4'");
        else
            list = QStringLiteral("'1','3'");
    }
    dm.runQuery(dm.q_tmp, QStringLiteral("select * from tavo_dbase..rule_program_type  where "
                                         "program_type_id in (") +
                              list + QStringLiteral(") order by program_type_id"));
    e_program_type_id->clear();
    // Each item has the "id:name" form that typeItemText rebuilds, so that show_program can find
    // it.
    for (dm.q_tmp.first(); !dm.q_tmp.eof(); dm.q_tmp.next())
        e_program_type_id->addItem(dm.q_tmp.fieldText(QStringLiteral("program_type_id")) +
                                   QLatin1Char(':') +
                                   dm.q_tmp.fieldText(QStringLiteral("program_type_name")));
    e_program_type_id->setCurrentIndex(-1); // the program shown chooses its type
}

void ProgramBasicPage::fetchPrograms() {
    // Fills the grid, clears the fields and shows the unit's newest program. The newest id is read
    // from dm.q_aprogram as the call's argument, before show_program reuses that dataset.
    load_program_list();
    clearPanel();
    query_newest_program();
    show_program(dm.q_aprogram.fieldText(QStringLiteral("str_program_id")));
}

// An aggregate with no group by returns one row even when the unit has no programs.
void ProgramBasicPage::query_newest_program() {
    dm.runQuery(dm.q_aprogram, QStringLiteral("select max(program_id) as str_program_id  from  "
                                              "tavo_dbase..rule_program_basic where rule_year='") %
                                   q(session.cur_rule_year) % QStringLiteral("' and dep_id='") %
                                   q(session.cur_dep_id) % QStringLiteral("' and  depyr_code='") %
                                   q(session.cur_depyr_code) % QStringLiteral("'"));
}

// Returns empty when no type row exists. It reuses dm.q_tmp, so it must not be called from inside
// a loop that walks dm.q_tmp.
QString ProgramBasicPage::get_program_type_name(const QString& programTypeId) {
    dm.runQuery(
        dm.q_tmp,
        QStringLiteral("select * from tavo_dbase..rule_program_type where program_type_id='") %
            q(programTypeId) % QStringLiteral("'"));
    if (dm.q_tmp.recordCount() == 0)
        return {};
    dm.q_tmp.first();
    return dm.q_tmp.fieldText(QStringLiteral("program_type_name"));
}

QString ProgramBasicPage::typeItemText(const QString& programTypeId) {
    return programTypeId % QStringLiteral(":") % get_program_type_name(programTypeId);
}

QString ProgramBasicPage::fill_program_dep_list(const QString& classIds) {
    // Each id is followed by "/"; text after the last "/" is ignored.
    QStringList ids = classIds.split(QLatin1Char('/'));
    ids.removeLast();
    QString names;
    for (const QString& classId : std::as_const(ids)) {
        // Empty ids and ids with no sub_class row add nothing to the list or to the names.
        if (classId.isEmpty())
            continue;
        dm.runQuery(dm.q_tmp,
                    QStringLiteral("select * from tavo_dbase..sub_class where class_id='") %
                        q(classId) % QStringLiteral("'"));
        if (dm.q_tmp.recordCount() == 0)
            continue;
        dm.q_tmp.first();
        const QString shortName = dm.q_tmp.fieldText(QStringLiteral("short_name"));
        list_program_dep->addItem(QStringLiteral("[") %
                                  dm.q_tmp.fieldText(QStringLiteral("college")) %
                                  QStringLiteral("]:") % shortName);
        // The returned names follow the stored "/"-ended form, e.g. "甲/乙/".
        names += shortName % QStringLiteral("/");
    }
    return names;
}

void ProgramBasicPage::show_program(const QString& programId) {
    // Cleared here because fill_program_dep_list only appends items.
    list_program_dep->clear();
    dm.runQuery(dm.q_aprogram, programListSql(&programId));
    Dataset& row = dm.q_aprogram;
    // If no program is found, the fields keep whatever they showed; only found changes.
    if (row.recordCount() == 0) {
        panel->found = QStringLiteral("false");
    } else {
        row.first();
        e_program_id->setText(row.fieldText(QStringLiteral("program_id")));
        const QString typeId = row.fieldText(QStringLiteral("program_type_id"));
        // findText returns -1 when no item matches, which leaves the chooser with no choice.
        e_program_type_id->setCurrentIndex(
            e_program_type_id->findText(typeItemText(typeId), Qt::MatchExactly));
        EditPanel::setText(e_program_must_sele, row.fieldText(QStringLiteral("program_must_sele")));
        e_program_credit->setText(shortDecimal(row.fieldDouble(QStringLiteral("program_credit"))));
        e_program_name->setText(row.fieldText(QStringLiteral("program_name")));
        e_program_engname->setText(row.fieldText(QStringLiteral("program_engname")));
        e_program_memo->setPlainText(row.fieldText(QStringLiteral("program_memo")));
        e_program_note->setText(row.fieldText(QStringLiteral("program_note")));
        e_program_engmemo->setPlainText(row.fieldText(QStringLiteral("program_engmemo")));
        const QString depIds = row.fieldText(QStringLiteral("program_dep_id"));
        e_program_dep_id->setText(depIds);
        e_program_dep_name->setText(fill_program_dep_list(depIds));
        panel->found = QStringLiteral("true");
        // The flag describes the shown row: a program of the other unit kind
        // stays refused until a program of this unit is shown again.
        panel->sameUnit = row.fieldText(QStringLiteral("unit_level")) == session.cur_unit_kind
                              ? QStringLiteral("true")
                              : QStringLiteral("false");
    }
    // Runs in both branches, so the panel always matches the new found and sameUnit values.
    panel->finish();
}

QString ProgramBasicPage::shownUnitLevel() const {
    return dm.q_aprogram.fieldText(QStringLiteral("unit_level"));
}

void ProgramBasicPage::adg_programClickCell(int row, int /*column*/) {
    // The panel decides whether a click on this row is ignored.
    if (panel->refusesRowClick(row))
        return;
    show_program(adg_program->cell(1, row));
    if (dm.q_aprogram.recordCount() == 0) {
        panel->found = QStringLiteral("false");
        return;
    }
    // show_program has already set sameUnit. This repeats the test so that the user is told which
    // unit kind may change the row.
    const QString unitLevel = shownUnitLevel();
    if (unitLevel != session.cur_unit_kind) {
        prompt().message(QStringLiteral("此筆資料只有『") % unitLevel %
                         QStringLiteral("』才有權限更改!!"));
        panel->sameUnit = QStringLiteral("false");
    } else {
        panel->sameUnit = QStringLiteral("true");
        panel->found = QStringLiteral("true");
    }
}

void ProgramBasicPage::e_program_type_idChange() {
    const QString type = e_program_type_id->currentText();
    QString mark;
    // The tests run in turn and a later match wins; a type text matching none of the four leaves
    // 必選修 as it was.
    if (type.contains(QStringLiteral("基礎學程")))
        mark = QStringLiteral("必");
    if (type.contains(QStringLiteral("核心學程")))
        mark = QStringLiteral("必");
    if (type.contains(QStringLiteral("選修學程")))
        mark = QStringLiteral("選");
    if (type.contains(QStringLiteral("跨域學程")))
        mark = QStringLiteral("選");
    if (!mark.isEmpty())
        EditPanel::setText(e_program_must_sele, mark);
}

void ProgramBasicPage::e_program_type_idEnter() {
    e_program_type_idChange();
}

void ProgramBasicPage::e_program_type_idExit() {
    e_program_type_idChange();
}

void ProgramBasicPage::btn_addClick() {
    panel->startAdd();
}

void ProgramBasicPage::btn_updClick() {
    // The panel refuses when no update can start; after that, only a program of the session's unit
    // kind may be changed.
    if (panel->refusesUpdate())
        return;
    if (panel->sameUnit == QLatin1String("false")) {
        prompt().message(QStringLiteral("此筆資料只有『") % shownUnitLevel() %
                         QStringLiteral("』才有權限更改!!"));
        return;
    }
    // The key comes from the shown id, so the update writes back the program on screen.
    panel->editKey = e_program_id->text();
    panel->startUpdate();
}

void ProgramBasicPage::btn_delClick() {
    if (panel->refusesDelete())
        return;
    if (panel->sameUnit == QLatin1String("false")) {
        prompt().message(QStringLiteral("此筆資料只有『") % shownUnitLevel() %
                         QStringLiteral("』才有權限刪除!!"));
        return;
    }
    // The mode is set before the reference checks and put back to Idle when one of them refuses.
    panel->mode = EditPanel::Deleting;
    // Key and name come from the last row shown by show_program.
    panel->editKey = dm.q_aprogram.fieldText(QStringLiteral("program_id"));
    prg_del_name = dm.q_aprogram.fieldText(QStringLiteral("program_name"));
    const QString& name = prg_del_name;

    struct Reference {
        QString table;
        QString refusal;
    };
    const Reference references[] = {
        {QStringLiteral("rule_program_relation"),
         QStringLiteral("課規科目明細已維護『") % name % QStringLiteral("』資料，不可刪除!!") %
             lfcr % QStringLiteral("若想刪除『") % name % QStringLiteral("』，") % lfcr %
             QStringLiteral("請先刪除課規『") % name % QStringLiteral("』的相關科目明細!!")},
        {QStringLiteral("rule_program_seldet"),
         QStringLiteral("學程n選m已維護『") % name % QStringLiteral("』資料，不可刪除!!") % lfcr %
             QStringLiteral("若想刪除『") % name % QStringLiteral("』，") % lfcr %
             QStringLiteral("請先刪除學程n選m『") % name % QStringLiteral("』的相關相關資料!!")},
        // Prerequisite rows are refused like the two above: nothing is removed
        // before the user has confirmed a delete.
        {QStringLiteral("rule_subject_previous"),
         QStringLiteral("課規科目先修明細已維護『") % name % QStringLiteral("』資料，不可刪除!!") %
             lfcr % QStringLiteral("若想刪除『") % name % QStringLiteral("』，") % lfcr %
             QStringLiteral("請先刪除課規科目先修『") % name % QStringLiteral("』的相關資料!!")},
    };
    // The tables are checked in the listed order, and the first table that still holds rows for
    // the program stops the delete with its own message.
    for (const Reference& reference : references) {
        dm.runQuery(dm.q_relation, QStringLiteral("select * from tavo_dbase..") % reference.table %
                                       QStringLiteral("  where program_id='") % q(panel->editKey) %
                                       QStringLiteral("' order by program_id"));
        if (dm.q_relation.recordCount() > 0) {
            prompt().message(reference.refusal);
            panel->mode = EditPanel::Idle;
            return;
        }
    }
    panel->startDelete();
}

void ProgramBasicPage::btn_sureClick() {
    struct Check {
        QWidget* field;
        QString whenEmpty;
    };
    const Check checks[] = {
        {e_program_type_id, QStringLiteral("請填寫『學程類別』!")},
        {e_program_must_sele, QStringLiteral("請填寫『必選修』!")},
        {e_program_credit, QStringLiteral("請填寫『學程學分數』!")},
        {e_program_name, QStringLiteral("請填寫 『學程名稱』!")},
        {e_program_engname, QStringLiteral("請填寫 『學程英文名稱』!")},
    };
    // Checked in the listed order. For each field, the unsafe-input test runs before the empty
    // test, and the first failure stops the click.
    for (const Check& check : checks) {
        const QString text = trim_spaces(EditPanel::text(check.field));
        if (dm.IsUnsafeInput(text)) {
            prompt().message(TDM::msg_unsafe_input);
            return;
        }
        if (text.isEmpty()) {
            prompt().message(check.whenEmpty);
            return;
        }
    }
    if (session.cur_unit_kind == QStringLiteral("系") &&
        e_program_type_id->currentText().contains(QStringLiteral("基礎學程"))) {
        prompt().message(QStringLiteral("目前『系』不需維護『基礎學程』，由『院』維護基礎學程!"));
        return;
    }

    // Each mode runs its own path; any other mode does nothing.
    switch (panel->mode) {
    case EditPanel::Adding:
        addProgram();
        break;
    case EditPanel::Updating:
        // When the stored row has changed since editing began, the panel reshows it through this
        // callback, and nothing is written.
        if (panel->changedByOthers([this] { show_program(panel->editKey); }))
            return;
        updateProgram();
        break;
    case EditPanel::Deleting:
        deleteProgram();
        return; // ends idle by itself, also on No
    default:
        return;
    }
    // Reached only after an add or an update.
    panel->finish();
}

namespace {

// The credit is written into the statement; only a plain number may go there,
// so that typed text can never become statement text.
QString checkedCredit(const QString& typed) {
    // Accepts forms such as "3", "+2.5", "3." and ".5", and rejects "", "3a" and "1e2". The throw
    // stops addProgram and updateProgram before any statement runs.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString credit = to_halfwidth_digits(trim_spaces(typed));
    if (!number.match(credit).hasMatch())
        throw DbError(QStringLiteral("學程學分數『") % credit % QStringLiteral("』不是數字"));
    return credit;
}

} // namespace

void ProgramBasicPage::addProgram() {
    const QString credit = checkedCredit(e_program_credit->text());
    dm.runQuery(dm.q_tmp, QStringLiteral("select max(isnull(program_seq,0)) as str_m  from "
                                         "tavo_dbase..rule_program_basic where rule_year='") %
                              q(session.cur_rule_year) % QStringLiteral("' and dep_id='") %
                              q(session.cur_dep_id) % QStringLiteral("' and depyr_code='") %
                              q(session.cur_depyr_code) % QStringLiteral("'"));
    dm.q_tmp.first();
    // The new program goes after the unit's last one; for example, a highest seq of 30 gives 40,
    // which matches the step of btn_saveClick.
    const qlonglong seq = dm.q_tmp.fieldInt(QStringLiteral("str_m")) + 10;

    // The type code is written into the statement unquoted.
    const QString type = entryCode(trim_spaces(e_program_type_id->currentText()));
    // Asks ACADEMIC..pGetUniqueKey for a key, then puts the rule year in front of it: year 110 and
    // key 25 give 110 × 10000000 + 25 = 1100000025. program_dna is set to the new key itself, so a
    // new program continues itself on the lineage sheet.
    const QString batch =
        QStringLiteral("declare @pkey int  ,@s1 int  exec ACADEMIC..pGetUniqueKey 710,4, 1, "
                       "@pkey output  select @s1='") %
        q(session.cur_rule_year) %
        QStringLiteral("' select @pkey=@s1*10000000+@pkey insert into "
                       "tavo_dbase..rule_program_basic  (program_id, rule_year, dep_id, "
                       "depyr_code, program_type_id,  program_must_sele,  program_credit, "
                       "program_name, program_engname,  program_memo,program_engmemo, "
                       "program_note,unit_level,  program_dep_id,  program_seq,  create_date, "
                       "update_date,program_dna)  values( @pkey,") %
        trim_spaces(session.cur_rule_year) % QStringLiteral(",'") % q(session.cur_dep_id) %
        QStringLiteral("','") % q(session.cur_depyr_code) % QStringLiteral("',") % type %
        QStringLiteral(",'") % q(trim_spaces(e_program_must_sele->currentText())) %
        QStringLiteral("',") % credit % QStringLiteral(",'") %
        q(trim_spaces(e_program_name->text())) % QStringLiteral("','") %
        q(trim_spaces(e_program_engname->text())) % QStringLiteral("','") %
        q(trim_spaces(e_program_memo->toPlainText())) % QStringLiteral("','") %
        escape_sql_text(trim_spaces(e_program_engmemo->toPlainText())) % QStringLiteral("','") %
        q(trim_spaces(e_program_note->text())) % QStringLiteral("','") % q(session.cur_unit_kind) %
        QStringLiteral("','") % q(trim_spaces(e_program_dep_id->text())) % QStringLiteral("','") %
        QString::number(seq) % QStringLiteral("',getdate(),getdate(),@pkey)");
    // The stored step comes right after the write, before the list and the shown program are
    // reread.
    dm.runCommand(dm.q_program, batch);
    panel->stored();

    load_program_list();
    query_newest_program();
    dm.q_aprogram.first();
    // Shows the program with the unit's highest id.
    show_program(dm.q_aprogram.fieldText(QStringLiteral("str_program_id")));
    prompt().message(QStringLiteral("新增完成!!"));
}

void ProgramBasicPage::updateProgram() {
    const QString credit = checkedCredit(e_program_credit->text());
    const QString type = entryCode(trim_spaces(e_program_type_id->currentText()));
    // The where clause repeats the session's year, dep_id and depyr_code, so the update cannot
    // touch a program of another unit that has the same id.
    const QString statement =
        QStringLiteral("update tavo_dbase..rule_program_basic  with (rowlock)   set "
                       "program_type_id=") %
        type % QStringLiteral(",  program_must_sele='") %
        q(trim_spaces(e_program_must_sele->currentText())) %
        QStringLiteral("',  program_credit='") % credit % QStringLiteral("',  program_name='") %
        q(trim_spaces(e_program_name->text())) % QStringLiteral("',  program_engname='") %
        escape_sql_text(trim_spaces(e_program_engname->text())) %
        QStringLiteral("',  program_note='") % q(trim_spaces(e_program_note->text())) %
        QStringLiteral("', program_memo='") % q(trim_spaces(e_program_memo->toPlainText())) %
        QStringLiteral("', program_engmemo='") %
        escape_sql_text(trim_spaces(e_program_engmemo->toPlainText())) %
        QStringLiteral("', program_dep_id='") % q(trim_spaces(e_program_dep_id->text())) %
        QStringLiteral("', update_date=getdate() where program_id='") % q(panel->editKey) %
        QStringLiteral("' and rule_year='") % q(session.cur_rule_year) %
        QStringLiteral("' and dep_id='") % q(session.cur_dep_id) %
        QStringLiteral("' and depyr_code='") % q(session.cur_depyr_code) % QStringLiteral("'");
    dm.runCommand(dm.q_program, statement);
    panel->stored();

    load_program_list();
    show_program(panel->editKey);
    prompt().message(QStringLiteral("修改完成!!"));
}

void ProgramBasicPage::deleteProgram() {
    // Answering No leaves the row in place and returns the buttons and the mode to idle.
    if (!prompt().question(QStringLiteral("確定要刪除『") % prg_del_name %
                           QStringLiteral("』資料嗎??"))) {
        panel->idleButtonsStep();
        panel->mode = EditPanel::Idle;
        return;
    }
    dm.runCommand(dm.q_tmp, QStringLiteral("delete  tavo_dbase..rule_program_basic  where "
                                           "program_id='") %
                                q(panel->editKey) % QStringLiteral("' and rule_year='") %
                                q(session.cur_rule_year) % QStringLiteral("' and dep_id='") %
                                q(session.cur_dep_id) % QStringLiteral("' and depyr_code='") %
                                q(session.cur_depyr_code) % QStringLiteral("'"));
    panel->stored();
    prompt().info(QStringLiteral("刪除完成"));
    load_program_list();
    query_newest_program();
    dm.q_aprogram.first();
    show_program(dm.q_aprogram.fieldText(QStringLiteral("str_program_id")));
    // finish is called here because btn_sureClick returns straight after deleteProgram.
    panel->finish();
}

void ProgramBasicPage::btn_clsClick() {
    // Passes two ways to restore the view: show the unit's newest program, or reshow the program
    // under editKey. The panel chooses which one runs.
    panel->cancel(
        [this] {
            query_newest_program();
            dm.q_aprogram.first();
            show_program(dm.q_aprogram.fieldText(QStringLiteral("str_program_id")));
        },
        [this] { show_program(panel->editKey); });
}

void ProgramBasicPage::btn_program_upClick() {
    if (panel->found == QLatin1String("false")) {
        prompt().message(QStringLiteral("目前無移動科目!!"));
        return;
    }
    const int row = adg_program->currentGridRow();
    // Row 0 is the header row and row 1 cannot move up. Moves change only the grid until
    // btn_saveClick stores them.
    if (row <= 1)
        return;
    adg_program->swapRows(row, row - 1, 1); // column 0 keeps its sequence numbers
    adg_program->setCurrentGridRow(row - 1);
}

void ProgramBasicPage::btn_program_downClick() {
    if (panel->found == QLatin1String("false")) {
        prompt().message(QStringLiteral("目前無移動科目!!"));
        return;
    }
    const int row = adg_program->currentGridRow();
    // The last data row is rowCount − 1, so it cannot move down.
    if (row <= 0 || row >= adg_program->rowCount() - 1)
        return;
    adg_program->swapRows(row, row + 1, 1);
    adg_program->setCurrentGridRow(row + 1);
}

void ProgramBasicPage::btn_saveClick() {
    if (panel->found == QLatin1String("false")) {
        prompt().message(QStringLiteral("目前無移動科目!!"));
        return;
    }
    // All numbers or none: one batch, so no pause between its statements.
    GuardedBatch batch;
    // Numbers the rows in their shown order: rows 1, 2 and 3 get 10, 20 and 30, whatever numbers
    // they had before.
    for (int row = 1; row < adg_program->rowCount(); ++row)
        batch.one(QStringLiteral("update tavo_dbase..rule_program_basic with (rowlock)  set "
                                 "program_seq='") %
                  QString::number(row * 10) % QStringLiteral("' where program_id='") %
                  q(adg_program->cell(1, row)) % QStringLiteral("'"));
    // A false result from the batch is reported with the panel's message for a changed row.
    prompt().message(batch.run(dm, dm.q_tmp) ? QStringLiteral("存檔成功!!")
                                             : EditPanel::msg_changed);
    // Rereading shows the order as stored, whether the save succeeded or not.
    load_program_list();
}

} // namespace kegui

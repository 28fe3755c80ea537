/*
 * Lets a unit apply its type-1 programs to departments' classes and keep the subject rows that go
 * with each application. btn_get_depClick is the loading step: it fills adg_college from
 * rule_college_use, refills the program chooser and shows the newest application in the panel.
 * Clicking a grid row calls show_college_use and, for one college and program,
 * load_college_subjects. The panel buttons end in dep_btn_sureClick, which checks the fields and
 * passes control to addCollegeUse, updateCollegeUse or deleteCollegeUse before everything is
 * reloaded. The choosers cascade: a program choice in add mode refills the department box, and a
 * department choice refills the class box and the hidden e_fdep_id. All queries go through dm's
 * shared buffers q_tmp, q1, q_acollege and q_college, which each step refills.
 */
#include "programdeppage.h"

#include "data/dberror.h"
#include "data/dm.h"
#include "data/guardedbatch.h"
#include "data/session.h"
#include "data/subjectkey.h"
#include "data/textutil.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/entrytext.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"
#include "widgets/stringgrid.h"
#include "widgets/unsafeinput.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace kegui {
namespace {

// The two texts show_college_use writes to panel->found: kTrue when the requested ident matched an
// application row, kFalse when it did not.
const QString kTrue = QStringLiteral("true");
const QString kFalse = QStringLiteral("false");

// Values spliced into the statements below go through quote_sql_text first; the short name keeps
// the long compositions readable.
QString q(const QString& text) {
    return quote_sql_text(text);
}

// Creates a Field under parent and sets its object name, so selectors such as "#Panel16" in the
// style sheets below reach that one widget.
template <typename Field> Field* named(const char* name, QWidget* parent) {
    auto* made = new Field(parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

// Editable, so show_college_use can set any code-and-name text; NoInsert, so text the user types
// never becomes a new item; at least 14 characters wide.
QComboBox* codeNameBox(const char* name, QWidget* parent) {
    auto* box = named<QComboBox>(name, parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(14);
    return box;
}

// The name of a code-and-name item: the text after the first ":".
QString nameOf(const QString& item) {
    // For "P01:Basics  " the name is "Basics", with trailing spaces removed; a text without a
    // colon gives an empty name.
    const qsizetype colon = item.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : rtrim_spaces(item.mid(colon + 1));
}

// Builds the "code:name" text the chooser boxes hold, trimming each part: program_id " P01 " and
// program_name "Basics " give "P01:Basics". entryCode and nameOf later split this form again.
QString item(const Dataset& rows, const char* code, const char* name) {
    return trim_spaces(rows.fieldText(QLatin1String(code))) % QStringLiteral(":") %
           trim_spaces(rows.fieldText(QLatin1String(name)));
}

// The typed credit read as a number; anything else stops the confirm with the
// conversion error, before a statement is composed.
double typedCredit(const QString& credit) {
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    bool ok = false;
    const double value = credit.toDouble(&ok);
    if (!number.match(credit).hasMatch() || !ok)
        throw DbError(QStringLiteral("'%1' is not a valid floating point value").arg(credit));
    return value;
}

// The classes of a unit in the year's tree: the degree rows under each
// department row that `where` picks.
QString classesSql(const QString& where) {
    // Joins three views of tbZT_DEPYEAR by parent id, college to department to degree. The
    // caller's condition is appended right after WHERE, so it must be a complete condition. The
    // choosers read dep_code, dep_depyr_code, dep_name, degree_code and degree_name from the
    // result.
    return QStringLiteral(
               "SELECT  department.year as dep_year, department.dep_code as  dep_code , "
               "department.DEP_NAME as dep_name, department.DEPYR_CODE as dep_depyr_code, "
               "degree.DEP_NAME as degree_name, degree.DEPYR_CODE as  degree_code, "
               "department.d_type  FROM  academic..tbZT_DEPYEAR  college JOIN "
               "academic..tbZT_DEPYEAR department ON (department.parent = college.DEPYR_ID) JOIN "
               "academic..tbZT_DEPYEAR degree ON (degree.parent = department.DEPYR_ID) WHERE    "
               " ") %
           where;
}

} // namespace

// The widgets must exist before buildPanelState, because the EditPanel it creates is handed
// pointers to them.
ProgramDepPage::ProgramDepPage(TDM& dm, Session& session)
    : Page(dm, session, QStringLiteral("tab_prgdep")) {
    buildPanel();
    buildPanelState();
}

void ProgramDepPage::buildPanel() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);

    // Panel11 holds the button strip, the field grid and adg_college; it gets stretch 1 in the
    // page column, the same as the subject box below it.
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
    // Hidden, yet its click handler is the page's loading step, and dep_btn_sureClick calls it
    // after every completed change.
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
    // The three chooser boxes hold "code:name" items. e_prg_ident and e_fdep_id are hidden value
    // holders: the first keeps the ident of the shown rule_college_use row, the second the
    // department code behind the chosen department, which is stored as class_id.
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
    // The caption of the hidden ident field is hidden with it.
    label("Label49", QStringLiteral("序號"), 2, 0)->hide();
    grid->addWidget(e_prg_ident, 2, 1);
    grid->addWidget(e_fdep_id, 2, 2);
    e_prg_ident->hide();
    e_fdep_id->hide();
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    upper->addWidget(Panel22);

    // Eight columns, matching the header and column list in load_college_use_list; grid row 0 is
    // the header row.
    adg_college = new StringGrid(QStringLiteral("adg_college"), 8, Panel11);
    adg_college->setLineColor(QColor(0, 128, 0));
    upper->addWidget(adg_college, 1);
    column->addWidget(Panel11, 1);

    // The subject box sits below the application list and stays hidden until a matching row is
    // clicked.
    buildSubjectBox(this);
    column->addWidget(grp_college, 1);

    p_program_dep = named<QWidget>("p_program_dep", this);
    column->addWidget(p_program_dep);
    p_program_dep->hide();

    EnterMovesFocus::install({e_prg_credit});

    connectGuarded(dep_btn_add, &QPushButton::clicked, this, &ProgramDepPage::dep_btn_addClick);
    connectGuarded(dep_btn_upd, &QPushButton::clicked, this, &ProgramDepPage::dep_btn_updClick);
    connectGuarded(dep_btn_del, &QPushButton::clicked, this, &ProgramDepPage::dep_btn_delClick);
    connectGuarded(dep_btn_sure, &QPushButton::clicked, this, &ProgramDepPage::dep_btn_sureClick);
    connectGuarded(dep_btn_cls, &QPushButton::clicked, this, &ProgramDepPage::dep_btn_clsClick);
    connectGuarded(btn_get_dep, &QPushButton::clicked, this, &ProgramDepPage::btn_get_depClick);
    connectGuarded(adg_college, &StringGrid::clickCell, this,
                   &ProgramDepPage::adg_collegeClickCell);
    // Only the user's choice or typing reloads the choosers below a box; the
    // texts the panel writes itself do not.
    connectGuarded(e_prg_name, &QComboBox::activated, this, &ProgramDepPage::e_prg_nameChange);
    // Choosing from the list and typing both go to the same handler, so either one refills the
    // department box.
    connectGuarded(e_prg_name->lineEdit(), &QLineEdit::textEdited, this,
                   &ProgramDepPage::e_prg_nameChange);
    connectGuarded(e_prg_dep, &QComboBox::activated, this, &ProgramDepPage::e_prg_depChange);
    connectGuarded(e_prg_dep->lineEdit(), &QLineEdit::textEdited, this,
                   &ProgramDepPage::e_prg_depChange);
}

// A caption, the subject name field and its delete button above a 13-column grid. The hidden
// e_college_relid holds the relation ident of the clicked subject row, which ColorButton5Click
// deletes.
void ProgramDepPage::buildSubjectBox(QWidget* parent) {
    grp_college = new QGroupBox(QStringLiteral("院基礎學程在各系科目明細"), parent);
    grp_college->setObjectName(QStringLiteral("grp_college"));
    auto* box = new QVBoxLayout(grp_college);
    box->setContentsMargins(2, 2, 2, 2);

    Panel24 = named<QWidget>("Panel24", grp_college);
    Panel24->setStyleSheet(QStringLiteral("#Panel24 { background: #c8c88c; }"));
    auto* bar = new QHBoxLayout(Panel24);
    bar->setContentsMargins(4, 2, 4, 2);
    auto* caption = new QLabel(QStringLiteral("科目名稱"), Panel24);
    caption->setObjectName(QStringLiteral("Label54"));
    bar->addWidget(caption);
    e_csubj_name = named<QLineEdit>("e_csubj_name", Panel24);
    bar->addWidget(e_csubj_name, 1);
    // ColorButton5 deletes the relation row whose ident adg_csubjClickCell placed in
    // e_college_relid.
    ColorButton5 = new ColorButton(QStringLiteral("ColorButton5"), QStringLiteral("刪除"), Panel24);
    bar->addWidget(ColorButton5);
    e_college_relid = named<QLineEdit>("e_college_relid", Panel24);
    e_college_relid->hide();
    bar->addStretch(1);
    box->addWidget(Panel24);

    // Thirteen columns, matching the headers in load_college_subjects; column 11 holds the
    // relation row ident and column 2 the subject name.
    adg_csubj = new StringGrid(QStringLiteral("adg_csubj"), 13, grp_college);
    adg_csubj->setLineColor(QColor(0, 128, 0));
    box->addWidget(adg_csubj, 1);
    // The group starts hidden; adg_collegeClickCell shows it through load_college_subjects or
    // hides it again.
    grp_college->hide();

    connectGuarded(ColorButton5, &QPushButton::clicked, this, &ProgramDepPage::ColorButton5Click);
    connectGuarded(adg_csubj, &StringGrid::clickCell, this, &ProgramDepPage::adg_csubjClickCell);
    connectGuarded(adg_csubj, &StringGrid::dblClickCell, this,
                   &ProgramDepPage::adg_csubjDblClickCell);
}

// Tells EditPanel which fields each of its steps touches. The credit field is cleared to "0"
// instead of to an empty text.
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
    // Gives EditPanel the stored rule_college_use row whose ident is panel->editKey, the key
    // dep_btn_updClick copies from e_prg_ident.
    panel->storedRow = [this] {
        return dm.storedRows(
            QStringLiteral("select * from tavo_dbase..rule_college_use where ident='") %
            q(panel->editKey) % QStringLiteral("'"));
    };
    // The program and the department are chosen when an application is added.
    panel->hooks.editable = [this] {
        // Outside add mode both boxes are disabled, so an update cannot move an application to
        // another program or department.
        const bool adding = panel->mode == EditPanel::Adding;
        e_prg_name->setEnabled(adding);
        e_prg_dep->setEnabled(adding);
    };
    panel->finish();
}

// These accessors expose the state EditPanel keeps, under the page's older names.
int ProgramDepPage::dep_mode() const {
    return panel->mode;
}
const QString& ProgramDepPage::dep_found() const {
    return panel->found;
}
const QString& ProgramDepPage::dep_edit_ident() const {
    return panel->editKey;
}

// Runs the panel's clear step, which uses the clear and clearTo lists from buildPanelState.
void ProgramDepPage::clearPanel() {
    panel->clearStep();
}

// ---- Loaders -----------------------------------------------------------------

QString ProgramDepPage::collegeUseSql(const QString* ident) const {
    // Alias a is the unit's type-1 programs in rule_program_basic and b is their applications in
    // rule_college_use. Alias c is the year's departments joined with sub_class for short_name.
    // Each result row is one application of a unit program to one class, with its credit.
    QString sql =
        QStringLiteral(
            "select a.rule_year , a.depyr_code as college_depyr_code ,b.ident, a.program_id, "
            "a.program_name,  b.class_id,c.depyr_code as depyr_code, c.short_name, c.dep_name, "
            "b.program_credit  from tavo_dbase..rule_program_basic as a  (nolock)  join "
            "tavo_dbase..rule_college_use as b  (nolock)   on a.dep_id=b.college_id   and "
            "a.rule_year=b.rule_year and  a.depyr_code=b.college_depyr_code   and "
            "a.program_id=b.program_id join  ( select depa.year,depa.dep_code,depa.depyr_code,"
            "depa.dep_name, depb.short_name  from  academic..tbzt_depyear as depa    (nolock)  "
            "join tavo_dbase..sub_class depb   (nolock)  on   depa.year='") %
        q(session.cur_rule_year) %
        QStringLiteral("' and  depa.dep_code=depb.class_id) as c   on b.rule_year=c.year and  "
                       "b.depyr_code=c.depyr_code   where a.program_type_id=1 and   "
                       "a.rule_year='") %
        q(session.cur_rule_year) % QStringLiteral("' and   a.dep_id='") % q(session.cur_dep_id) %
        QStringLiteral("' and   a.depyr_code='") % q(session.cur_depyr_code) % QStringLiteral("'");
    // When an ident is given, only that application is read; load_college_use_list passes nullptr,
    // and show_college_use passes a key.
    if (ident)
        sql += QStringLiteral(" and b.ident='") % q(*ident) % QStringLiteral("'");
    // Rows come ordered by program, then unit, then class, which is the order of the grid rows.
    sql += QStringLiteral(" order by a.program_id,a.dep_id,b.class_id");
    return sql;
}

// Reads into q_tmp and resizes the grid to the record count. Data rows start at 1 because row 0
// holds the headers, so 3 records fill grid rows 1 to 3.
void ProgramDepPage::load_college_use_list() {
    dm.runQuery(dm.q_tmp, collegeUseSql(nullptr));
    Dataset& rows = dm.q_tmp;
    adg_college->reset(rows.recordCount(),
                       {QStringLiteral("序號"), QStringLiteral("學程代碼"),
                        QStringLiteral("學程名稱"), QStringLiteral("適用系所"),
                        QStringLiteral("班別"), QStringLiteral("學程學分"),
                        QStringLiteral("系所碼"), QStringLiteral("適用班別碼")});
    // The order must match the headers: ident in column 0 is the key adg_collegeClickCell shows.
    // The click handler also reads program_id in 1, program_name in 2, class_id in 6 and
    // depyr_code in 7.
    static const char* const columns[] = {"ident",      "program_id", "program_name",
                                          "short_name", "dep_name",   "program_credit",
                                          "class_id",   "depyr_code"};
    // The loop is bounded by recordCount, not eof, and advances the dataset in the same step as
    // the row number.
    rows.first();
    for (int row = 1; row <= rows.recordCount(); ++row, rows.next())
        for (int column = 0; column < 8; ++column)
            adg_college->setCell(column, row,
                                 trim_spaces(rows.fieldText(QLatin1String(columns[column]))));
    adg_college->fitColumns();
}

// max yields one row even when the unit has no applications, and that row carries the largest
// ident for the session's year, unit and unit code in str_ident.
void ProgramDepPage::query_newest_college_use() {
    dm.runQuery(dm.q_acollege, QStringLiteral("select max(ident) as str_ident  from  "
                                              "tavo_dbase..rule_college_use where rule_year='") %
                                   q(session.cur_rule_year) % QStringLiteral("' and college_id='") %
                                   q(session.cur_dep_id) %
                                   QStringLiteral("' and college_depyr_code='") %
                                   q(session.cur_depyr_code) % QStringLiteral("'"));
}

// The ident is copied out of q_acollege before show_college_use runs its own query into the same
// buffer.
void ProgramDepPage::showNewestCollegeUse() {
    query_newest_college_use();
    dm.q_acollege.first();
    show_college_use(dm.q_acollege.fieldText(QStringLiteral("str_ident")));
}

// Fills the panel from one application. The program box picks the item with exactly the same
// "code:name" text. The department comes from a tree lookup of the class, and the class box takes
// "depyr_code:dep_name" from the row.
void ProgramDepPage::show_college_use(const QString& ident) {
    dm.runQuery(dm.q_acollege, collegeUseSql(&ident));
    Dataset& row = dm.q_acollege;
    if (row.recordCount() == 0) {
        panel->found = kFalse;
    } else {
        row.first();
        const QString programItem = item(row, "program_id", "program_name");
        e_prg_name->setCurrentIndex(
            e_prg_name->findText(programItem, Qt::MatchExactly | Qt::MatchCaseSensitive));
        // If the program is not among the box's items, findText gives -1 and the box is left
        // showing no program.
        if (e_prg_name->currentIndex() < 0)
            e_prg_name->setEditText(QString());

        const QString classId = row.fieldText(QStringLiteral("class_id"));
        // The class's department is found through either of two pairs of degree and department
        // types, for the class code and its degree depyr_code.
        dm.runQuery(dm.q_tmp,
                    classesSql(QStringLiteral("((degree.D_TYPE ='B' and department.d_type='D') or "
                                              "( degree.D_TYPE ='G' and department.d_type='B')) "
                                              "and department.year='") %
                               q(session.cur_rule_year) %
                               QStringLiteral("' and department.DEP_CODE ='") % q(classId) %
                               QStringLiteral("' and degree.depyr_code='") %
                               q(trim_spaces(row.fieldText(QStringLiteral("depyr_code")))) %
                               QStringLiteral("'")));
        QString department;
        if (dm.q_tmp.recordCount() > 0) {
            dm.q_tmp.first();
            // Only the ends of the joined "code:name" text are trimmed; spaces before or after the
            // colon stay.
            department =
                trim_spaces(dm.q_tmp.fieldText(QStringLiteral("dep_depyr_code")) %
                            QStringLiteral(":") % dm.q_tmp.fieldText(QStringLiteral("dep_name")));
        }
        EditPanel::setText(e_prg_dep, department);

        // e_fdep_id takes the row's class_id, so an update keeps it unless a new department choice
        // replaces or clears it in e_prg_depChange.
        e_fdep_id->setText(classId);
        EditPanel::setText(e_prg_class, item(row, "depyr_code", "dep_name"));
        // The 'g' format with 15 digits shows 3.0 as "3" and 2.5 as "2.5".
        e_prg_credit->setText(
            QString::number(row.fieldDouble(QStringLiteral("program_credit")), 'g', 15));
        e_prg_ident->setText(trim_spaces(row.fieldText(QStringLiteral("ident"))));
        panel->found = kTrue;
    }
    // finish runs whether or not a row was found, after found has been set.
    panel->finish();
}

// First the list, then empty choosers, then the program chooser is refilled with the unit's type-1
// programs, and last the newest application is shown. The department box stays empty here; only
// e_prg_nameChange in add mode refills it.
void ProgramDepPage::btn_get_depClick() {
    load_college_use_list();
    e_prg_name->clear();
    e_prg_name->setEditText(QString());
    e_prg_dep->clear();
    e_prg_dep->setEditText(QString());
    dm.runQuery(dm.q_tmp, QStringLiteral("select program_id,program_name  from "
                                         "tavo_dbase..rule_program_basic  where rule_year='") %
                              q(session.cur_rule_year) % QStringLiteral("' and   dep_id='") %
                              q(session.cur_dep_id) % QStringLiteral("' and   depyr_code='") %
                              q(session.cur_depyr_code) %
                              QStringLiteral("' and   program_type_id='1'"));
    for (dm.q_tmp.first(); !dm.q_tmp.eof(); dm.q_tmp.next())
        e_prg_name->addItem(item(dm.q_tmp, "program_id", "program_name"));
    // Adding items selects the first one; the row shown below chooses.
    e_prg_name->setCurrentIndex(-1);
    e_prg_name->setEditText(QString());
    showNewestCollegeUse();
}

// ---- Choosers ----------------------------------------------------------------

QString ProgramDepPage::unitTreeSql() const {
    // Finds the unit itself in the tree, a department of type C with the session's dep_id whose
    // degree row has the session's depyr_code; e_prg_nameChange reads its dep_depyr_code.
    return classesSql(QStringLiteral("degree.D_TYPE ='B' and department.d_type='C' and "
                                     "department.year='") %
                      q(session.cur_rule_year) % QStringLiteral("' and department.DEP_CODE ='") %
                      q(session.cur_dep_id) % QStringLiteral("' and  degree.depyr_code='") %
                      q(session.cur_depyr_code) % QStringLiteral("'"));
}

// Works only in add mode. The department list depends on the session's unit, not on the program
// chosen. If the unit is not found in the tree, the department box keeps its old items.
void ProgramDepPage::e_prg_nameChange() {
    if (panel->mode != EditPanel::Adding)
        return;
    dm.runQuery(dm.q1, unitTreeSql());
    if (dm.q1.recordCount() == 0)
        return;
    dm.q1.first();
    const QString collegeDepyrCode = dm.q1.fieldText(QStringLiteral("dep_depyr_code"));
    // Lists the sub_class classes whose tbzt_depyear row hangs under the unit's depyr row in the
    // rule year; each becomes a "depyr_code:short_name" item.
    dm.runQuery(dm.q_tmp,
                QStringLiteral("SELECT * FROM TAVO_DBASE..SUB_CLASS as a   join "
                               "academic..tbzt_depyear as b on a.class_id=b.dep_code   WHERE  "
                               "b.parent in (   SELECT depyr_id  FROM  academic..tbzt_depyear   "
                               "WHERE YEAR='") %
                    q(session.cur_rule_year) % QStringLiteral("'  AND dep_code='") %
                    q(session.cur_dep_id) % QStringLiteral("'  AND depyr_code='") %
                    q(collegeDepyrCode) % QStringLiteral("')"));
    // Only the items are renewed: a department already chosen stays chosen,
    // with its classes.
    const QString chosen = e_prg_dep->currentText();
    e_prg_dep->clear();
    for (dm.q_tmp.first(); !dm.q_tmp.eof(); dm.q_tmp.next())
        e_prg_dep->addItem(item(dm.q_tmp, "depyr_code", "short_name"));
    EditPanel::setText(e_prg_dep, chosen);
}

void ProgramDepPage::e_prg_depChange() {
    // Cleared in every mode, so outside add and update mode, or with a text lacking a colon, no
    // department code stays behind.
    e_fdep_id->clear();
    if (panel->mode != EditPanel::Adding && panel->mode != EditPanel::Updating)
        return;
    const QString text = e_prg_dep->currentText();
    if (!text.contains(QLatin1Char(':')))
        return;
    // The code part of the chosen text is used as the department depyr_code, and its first four
    // characters as a prefix: for code "1234567" the second query matches depyr_codes starting
    // with "1234".
    const QString depDepyrCode = entryCode(text);
    const QString prefix = depDepyrCode.left(4);
    // Two classesSql statements joined by union: degree type B under a department of type D with
    // exactly this code, and degree type G under a department of type B whose code begins with the
    // prefix.
    dm.runQuery(dm.q1,
                classesSql(QStringLiteral("degree.D_TYPE ='B' and department.d_type='D' and "
                                          "department.year='") %
                           q(session.cur_rule_year) %
                           QStringLiteral("' and department.depyr_code='") % q(depDepyrCode) %
                           QStringLiteral("' union  ")) %
                    classesSql(QStringLiteral("degree.D_TYPE ='G' and department.d_type='B' and "
                                              "department.year='") %
                               q(session.cur_rule_year) %
                               QStringLiteral("' and department.depyr_code like '") % q(prefix) %
                               QStringLiteral("%'")));
    // The first row's dep_code becomes the class_id the confirm stores; with no rows e_fdep_id
    // stays empty.
    if (dm.q1.recordCount() > 0) {
        dm.q1.first();
        e_fdep_id->setText(dm.q1.fieldText(QStringLiteral("dep_code")));
    }
    e_prg_class->clear();
    e_prg_class->setEditText(QString());
    // The class box gets "degree_code:degree_name" items and ends with none chosen, so the user
    // must pick a class again.
    for (dm.q1.first(); !dm.q1.eof(); dm.q1.next())
        e_prg_class->addItem(item(dm.q1, "degree_code", "degree_name"));
    e_prg_class->setCurrentIndex(-1);
    e_prg_class->setEditText(QString());
}

// ---- Grid and buttons --------------------------------------------------------

void ProgramDepPage::adg_collegeClickCell(int row, int /*column*/) {
    // After the row is shown, the subject box appears only when the unit's department name
    // contains one fixed college name and the row's program name contains one fixed program name;
    // otherwise it is hidden and emptied.
    if (panel->refusesRowClick(row))
        return;
    show_college_use(adg_college->cell(0, row));
    const QString unitName = unitNames().department;
    if (unitName.contains(QStringLiteral("理工學院")) &&
        adg_college->cell(2, row).contains(QStringLiteral("基礎科學學程")))
        load_college_subjects(adg_college->cell(6, row), adg_college->cell(7, row),
                              adg_college->cell(1, row));
    else
        hideCollegeSubjects();
}

void ProgramDepPage::dep_btn_addClick() {
    panel->startAdd();
}

void ProgramDepPage::dep_btn_updClick() {
    if (panel->refusesUpdate())
        return;
    // The shown ident becomes the key before startUpdate, so storedRow, the change check and
    // updateCollegeUse all use the same row.
    panel->editKey = e_prg_ident->text();
    panel->startUpdate();
}

void ProgramDepPage::dep_btn_delClick() {
    if (panel->refusesDelete())
        return;
    panel->startDelete();
}

void ProgramDepPage::dep_btn_clsClick() {
    // The first callback shows the newest application and the second shows the row under
    // panel->editKey again; EditPanel picks which one runs.
    panel->cancel([this] { showNewestCollegeUse(); }, [this] { show_college_use(panel->editKey); });
}

void ProgramDepPage::dep_btn_sureClick() {
    // Checked before anything else, over the fields in Panel22.
    if (ContainsUnsafeInput(Panel22)) {
        prompt().message(TDM::msg_unsafe_input);
        return;
    }
    struct Check {
        QComboBox* field;
        QString whenEmpty;
    };
    // Checked in this order, so only the first empty box is reported.
    const Check checks[] = {
        {e_prg_name, QStringLiteral("請填寫『學程名稱』!")},
        {e_prg_dep, QStringLiteral("請填寫『適用系所』!")},
        {e_prg_class, QStringLiteral("請填寫『適用學制』!")},
    };
    for (const Check& check : checks) {
        if (check.field->currentText().isEmpty()) {
            prompt().message(check.whenEmpty);
            return;
        }
    }
    // Full-width digits become half-width before parsing, so "３" reads as 3. Text that is not a
    // number throws DbError out of the handler, and "0" or a negative value stops with the credit
    // message.
    const QString credit = to_halfwidth_digits(trim_spaces(e_prg_credit->text()));
    if (typedCredit(credit) <= 0) {
        prompt().message(QStringLiteral("請填寫『學程學分數』!"));
        return;
    }

    // program_id, program name and class code are split from the chooser texts. class_id comes
    // from the hidden e_fdep_id, not from a box, and the department name is used only in messages.
    const QString programText = e_prg_name->currentText();
    const QString programId = entryCode(programText);
    const QString programName = nameOf(programText);
    const QString depName = nameOf(e_prg_dep->currentText());
    const QString classCode = entryCode(e_prg_class->currentText());
    const QString classId = e_fdep_id->text();

    // Add returns early on a duplicate, update returns early when the stored row changed, and
    // delete returns early when the user declines. In idle mode the confirm does nothing.
    switch (panel->mode) {
    case EditPanel::Adding:
        if (!addCollegeUse(programId, programName, depName, classId, classCode, credit))
            return; // a duplicate: the panel stays in add mode
        break;
    case EditPanel::Updating:
        if (panel->changedByOthers([this] { show_college_use(panel->editKey); }))
            return;
        updateCollegeUse(programId, classId, classCode, credit);
        break;
    case EditPanel::Deleting:
        if (!deleteCollegeUse(programId, programName, depName, classId, classCode))
            return;
        break;
    default:
        return;
    }
    // mode is set to Idle only after btn_get_depClick, so panel->finish inside that reload still
    // runs with the finished operation's mode set.
    panel->readOnlyStep();
    panel->idleButtonsStep();
    btn_get_depClick();
    panel->mode = EditPanel::Idle;
}

bool ProgramDepPage::addCollegeUse(const QString& programId, const QString& programName,
                                   const QString& depName, const QString& classId,
                                   const QString& classCode, const QString& credit) {
    // An application counts as a duplicate when year, unit, unit code, program, class and class
    // code all match; the message names the college, program and department, and nothing is
    // written.
    dm.runQuery(dm.q_tmp,
                QStringLiteral("select * from tavo_dbase..rule_college_use where rule_year='") %
                    q(session.cur_rule_year) % QStringLiteral("' and college_id='") %
                    q(session.cur_dep_id) % QStringLiteral("' and college_depyr_code='") %
                    q(session.cur_depyr_code) % QStringLiteral("' and program_id='") %
                    q(programId) % QStringLiteral("' and class_id='") % q(classId) %
                    QStringLiteral("' and depyr_code='") % q(classCode) % QStringLiteral("'"));
    if (dm.q_tmp.recordCount() > 0) {
        prompt().message(trim_spaces(unitNames().college) % QStringLiteral("-") % programName %
                         QStringLiteral("的") % depName % QStringLiteral("已新增；") %
                         QStringLiteral("請確認!!"));
        return false;
    }
    // Both dates are set from the server's clock; no ident is given in the insert.
    dm.runCommand(dm.q_tmp,
                  QStringLiteral("insert into tavo_dbase..rule_college_use  (rule_year,college_id,"
                                 "college_depyr_code,program_id,class_id,depyr_code, "
                                 "program_credit,create_date,update_date) values(") %
                      q(trim_spaces(session.cur_rule_year)) % QStringLiteral(",'") %
                      q(session.cur_dep_id) % QStringLiteral("','") % q(session.cur_depyr_code) %
                      QStringLiteral("','") % q(programId) % QStringLiteral("','") % q(classId) %
                      QStringLiteral("','") % q(classCode) % QStringLiteral("','") % q(credit) %
                      QStringLiteral("',getdate(),getdate())"));
    panel->stored();

    // The class gets the college's subject rows unless it keeps its own already.
    dm.runQuery(dm.q_tmp, QStringLiteral("select * from tavo_dbase..rule_program_relation   where "
                                         "rule_year='") %
                              q(session.cur_rule_year) % QStringLiteral("' and  dep_id='") %
                              q(classId) % QStringLiteral("' and depyr_code='") % q(classCode) %
                              QStringLiteral("' and program_id='") % q(programId) %
                              QStringLiteral("'"));
    if (dm.q_tmp.recordCount() == 0)
        dm.runCommand(
            dm.q1,
            QStringLiteral("insert into tavo_dbase..rule_program_relation  (rule_year,dep_id,"
                           "depyr_code,program_id,subject_sysno, subject_must_sele, "
                           "subject_level, subject_seme, subject_note, subject_seq ,create_date,"
                           "update_date)   select  rule_year ,'") %
                q(classId) % QStringLiteral("' , '") % q(classCode) %
                QStringLiteral("' ,program_id,subject_sysno, subject_must_sele, subject_level, "
                               "subject_seme, subject_note, subject_seq ,create_date,update_date "
                               "  from tavo_dbase..rule_program_relation   WHERE    dep_id='") %
                q(session.cur_dep_id) % QStringLiteral("'  and depyr_code='") %
                q(session.cur_depyr_code) % QStringLiteral("'  AND program_id = '") % q(programId) %
                QStringLiteral("'"));

    // The list and the newest application are shown again before the done message.
    load_college_use_list();
    showNewestCollegeUse();
    prompt().message(QStringLiteral("新增完成!!"));
    return true;
}

void ProgramDepPage::updateCollegeUse(const QString& programId, const QString& classId,
                                      const QString& classCode, const QString& credit) {
    // The row is matched by ident and also by program, year and unit, so only class, class code,
    // credit and update_date change, and only on an application of this unit.
    dm.runCommand(dm.q_college,
                  QStringLiteral("update tavo_dbase..rule_college_use with (rowlock)  set "
                                 "class_id='") %
                      q(classId) % QStringLiteral("',  depyr_code='") % q(classCode) %
                      QStringLiteral("',  program_credit='") % q(credit) %
                      QStringLiteral("',  update_date=getdate() where ident='") %
                      q(panel->editKey) % QStringLiteral("' and program_id='") % q(programId) %
                      QStringLiteral("' and rule_year='") % q(session.cur_rule_year) %
                      QStringLiteral("' and college_id='") % q(session.cur_dep_id) %
                      QStringLiteral("' and college_depyr_code='") % q(session.cur_depyr_code) %
                      QStringLiteral("'"));
    // The same ident is shown again, so the panel keeps showing the row just changed.
    panel->stored();
    load_college_use_list();
    show_college_use(panel->editKey);
    prompt().message(QStringLiteral("修改完成!!"));
}

bool ProgramDepPage::deleteCollegeUse(const QString& programId, const QString& programName,
                                      const QString& depName, const QString& classId,
                                      const QString& classCode) {
    // When the user declines, the buttons and mode are reset here, and the false return keeps
    // dep_btn_sureClick from running its own steps.
    if (!prompt().question(QStringLiteral("確定要刪除") % programName % depName %
                           QStringLiteral("資料嗎??"))) {
        panel->idleButtonsStep();
        panel->mode = EditPanel::Idle;
        return false;
    }
    // The application and the subject rows copied to its class go together.
    GuardedBatch batch;
    // The application row is matched by the ident in e_prg_ident together with year, program,
    // unit, class and class code.
    batch.one(QStringLiteral("delete  tavo_dbase..rule_college_use  where ident='") %
              q(e_prg_ident->text()) % QStringLiteral("' and rule_year='") %
              q(session.cur_rule_year) % QStringLiteral("' and program_id='") % q(programId) %
              QStringLiteral("' and college_id='") % q(session.cur_dep_id) %
              QStringLiteral("' and college_depyr_code='") % q(session.cur_depyr_code) %
              QStringLiteral("' and class_id='") % q(classId) %
              QStringLiteral("' and depyr_code='") % q(classCode) % QStringLiteral("'"));
    batch.any(QStringLiteral("delete tavo_dbase..rule_program_relation   WHERE    rule_year='") %
              q(session.cur_rule_year) % QStringLiteral("'  and  dep_id='") % q(classId) %
              QStringLiteral("'  and depyr_code='") % q(classCode) %
              QStringLiteral("'  AND program_id = '") % q(programId) % QStringLiteral("'"));
    // The result of the run chooses between the done note and EditPanel::msg_changed; either way
    // the list and newest row are reloaded and true lets dep_btn_sureClick finish the panel.
    const bool deleted = batch.run(dm, dm.q_tmp);
    panel->stored();
    if (deleted)
        prompt().info(QStringLiteral("刪除完成"));
    else
        prompt().message(EditPanel::msg_changed);
    load_college_use_list();
    showNewestCollegeUse();
    return true;
}

// ---- The subjects copied to one class ----------------------------------------

void ProgramDepPage::hideCollegeSubjects() {
    // Leaves an empty grid with only the header row.
    grp_college->hide();
    adg_csubj->clearCells();
    adg_csubj->setRowCount(1);
}

void ProgramDepPage::load_college_subjects(const QString& classId, const QString& classCode,
                                           const QString& programId) {
    // The keys are kept so that adg_csubjDblClickCell can reload the same class after removing a
    // row.
    m_subjectsClassId = classId;
    m_subjectsClassCode = classCode;
    m_subjectsProgramId = programId;
    grp_college->show();
    // a unions the unit programs in rule_program_basic with class applications in
    // rule_college_use, where class_id stands in as dep_id, so the class and program keys pick the
    // application. Left joins to the relation and subject rows give an application without
    // subjects one row with empty subject columns. Rows are ordered by college, level, program
    // order and subject order.
    dm.runQuery(
        dm.q_tmp,
        QStringLiteral(
            "select a.rule_year, a.program_id, a.dep_id ,a.depyr_code,e.short_name,  "
            "a.program_credit, b.general_id, b.program_type_id, b.program_name , c.ident  as "
            "rel_ident , c.subject_sysno, c.subject_level, c.subject_seme, c.subject_must_sele, "
            "c.subject_seq, c.subject_note, d.subject_id, d.subject_name, d.subject_engname, "
            "d.subject_credit, d.dep_id as subj_dep,  d.ident as subj_ident,   "
            "b.program_must_sele, b.program_memo,b.program_seq,b.program_note,b.unit_level  from "
            "( select rule_year,program_id,dep_id ,depyr_code,program_credit  from "
            "tavo_dbase..rule_program_basic  union select  rule_year,program_id,class_id,"
            "depyr_code,program_credit  from   tavo_dbase..rule_college_use  r  ) as a  left "
            "outer join   tavo_dbase..rule_program_basic b on  a.rule_year=b.rule_year and  "
            "a.program_id=b.program_id  LEFT JOIN tavo_dbase..rule_program_relation as c  on   "
            "a.rule_year=c.rule_year and a.dep_id=c.dep_id and a.depyr_code=c.depyr_code and "
            "a.program_id = c.program_id  lEFT JOIN tavo_dbase..rule_subject AS d on "
            "c.rule_year=d.rule_year and c.subject_sysno = d.subject_sysno left join  "
            "tavo_dbase..sub_class as e on  a.dep_id=e.class_id where a.rule_year='") %
            q(session.cur_rule_year) % QStringLiteral("' and   a.dep_id='") % q(classId) %
            QStringLiteral("' and   a.depyr_code='") % q(classCode) %
            QStringLiteral("' and   a.program_id='") % q(programId) %
            QStringLiteral("' order  by   e.college,e.dep_level,b.program_seq ,c.subject_seq,"
                           "c.subject_must_sele"));

    Dataset& rows = dm.q_tmp;
    adg_csubj->fill(rows,
                    {QStringLiteral("科目序號"), QStringLiteral("科目代碼"),
                     QStringLiteral("科目名稱"), QStringLiteral("科目英文名稱"),
                     QStringLiteral("學分數"), QStringLiteral("年級"), QStringLiteral("學期"),
                     QStringLiteral("必選修"), QStringLiteral("先修科目"),
                     QStringLiteral("課程分類"), QStringLiteral("備註"),
                     QStringLiteral("rel流水號"), QStringLiteral("sub流水號")},
                    [this, &rows] {
                        const auto text = [&rows](const char* column) {
                            return rows.fieldText(QLatin1String(column));
                        };
                        // A credit of "0" is shown as an empty cell. The prerequisites text is
                        // built from the row's subject key, and the column headed as course class
                        // shows program_id.
                        const QString credit = text("subject_credit");
                        return QStringList{
                            text("subject_seq"),
                            text("subject_id"),
                            text("subject_name"),
                            text("subject_engname"),
                            credit == QLatin1String("0") ? QString() : credit,
                            text("subject_level"),
                            text("subject_seme"),
                            text("subject_must_sele"),
                            describePrerequisites(SubjectKey::at(rows)),
                            text("program_id"),
                            text("subject_note"),
                            text("rel_ident"),
                            text("subj_ident"),
                        };
                    });
    adg_csubj->fitColumns();
}

void ProgramDepPage::adg_csubjClickCell(int row, int /*column*/) {
    // Column 11 holds the relation ident and column 2 the subject name; both are copied for
    // ColorButton5Click.
    if (row <= 0) // the header texts are no keys
        return;
    e_college_relid->setText(adg_csubj->cell(11, row));
    e_csubj_name->setText(adg_csubj->cell(2, row));
}

void ProgramDepPage::ColorButton5Click() {
    // A row must be clicked first, so that e_college_relid holds a relation ident.
    if (trim_spaces(e_college_relid->text()).isEmpty()) {
        prompt().message(QStringLiteral("請點選欲刪除的資料!!"));
        return;
    }
    if (prompt().question(QStringLiteral("確定要刪除『") % e_csubj_name->text() %
                          QStringLiteral("』資料嗎??"))) {
        dm.runCommand(dm.q_tmp,
                      QStringLiteral("delete tavo_dbase..rule_program_relation  where  ident='") %
                          q(e_college_relid->text()) % QStringLiteral("'"));
        prompt().message(QStringLiteral("移除成功!!"));
    }
    // Both fields are emptied whether or not the deletion was confirmed, so another deletion needs
    // a new row click.
    e_college_relid->clear();
    e_csubj_name->clear();
}

void ProgramDepPage::adg_csubjDblClickCell(int row, int /*column*/) {
    // The header row, and the row of an application without subjects, hold
    // no relation row to remove.
    if (row <= 0 || trim_spaces(adg_csubj->cell(11, row)).isEmpty())
        return;
    if (!prompt().question(QStringLiteral("確定要刪除『") % adg_csubj->cell(2, row) %
                           QStringLiteral("』資料嗎??")))
        return;
    // The relation row is removed by its ident alone, and the grid is reloaded for the class,
    // codes and program kept by load_college_subjects.
    dm.runCommand(dm.q_tmp,
                  QStringLiteral("delete tavo_dbase..rule_program_relation  where  ident='") %
                      q(adg_csubj->cell(11, row)) % QStringLiteral("'"));
    prompt().message(QStringLiteral("移除成功!!"));
    load_college_subjects(m_subjectsClassId, m_subjectsClassCode, m_subjectsProgramId);
}

} // namespace kegui

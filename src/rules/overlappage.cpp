/*
 * Builds two read-only look-ups for the subject-detail sheet and wires their buttons. The rule
 * browser is laid into the sheet's p_desg panel. Picking a department fills the class list,
 * picking a class fills the program list, and 查詢 lists matching subjects in adg_desg. A
 * double-click hands one row to the subject panel's add and fills its fields. The overlap sheet
 * runs one query for every use in the rule year of a subject with the panel's name and credits,
 * and shows the result in adg_overlap; every typed or picked value goes through q before it enters
 * the SQL text.
 */
#include "overlappage.h"

#include "data/dm.h"
#include "data/session.h"
#include "data/subjectkey.h"
#include "data/textutil.h"
#include "rules/subjectdetailpage.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kegui {
namespace {

// Face colours shared by the grids, panels and buttons below; red marks the keeping unit in
// adg_overlap.
const QColor purple(128, 0, 128);
const QColor olive(128, 128, 0);
const QColor green(0, 128, 0);
const QColor blue(0, 0, 255);
const QColor red(255, 0, 0);

// Columns of adg_desg in the order the fill lambda in ColorButton7Click returns them.
// adg_desgDblClickCell reads cells by these positions (2 to 5, 7, 8, 9 and 12), so reordering this
// list breaks the double-click.
const QStringList browserHeaders = {
    QStringLiteral("系所"),       QStringLiteral("學程"),      QStringLiteral("科目代碼"),
    QStringLiteral("科名稱"),     QStringLiteral("英文名稱"),  QStringLiteral("學分數"),
    QStringLiteral("先修科目"),   QStringLiteral("備註"),      QStringLiteral("學程代號"),
    QStringLiteral("科目系統號"), QStringLiteral("rel_ident"), QStringLiteral("subj_ident"),
    QStringLiteral("系代碼")};
// Only the first ten columns show; rel_ident, subj_ident and 系代碼 stay hidden but keep their
// values, and the double-click reads column 12.
constexpr int browserShown = 10;

// Columns of adg_overlap; column 1 holds dep_id and is the one turned red in btn_voerlapClick.
const QStringList overlapHeaders = {
    QStringLiteral("科目系統號"), QStringLiteral("系所"),     QStringLiteral("學程"),
    QStringLiteral("科目代碼"),   QStringLiteral("科目名稱"), QStringLiteral("學分數"),
    QStringLiteral("年級"),       QStringLiteral("學期"),     QStringLiteral("必選修"),
    QStringLiteral("先修科目"),   QStringLiteral("流水號")};

QString q(const QString& text) {
    return quote_sql_text(text);
}

// The text before the first ":", or "" when there is none.
QString codeOf(const QString& entry) {
    // For "A0123:Dept" the colon is at 5 and the code is "A0123"; an entry typed without a colon
    // gives an empty code.
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : entry.left(colon);
}

// Class codes are 12 characters wide; a class entry starts with its code.
QString classCodeOf(const QString& entry) {
    // Relies on the 12-character code width: left(12) cuts by position and does not look for the
    // colon.
    return entry.left(12);
}

// The class type letter stands between the brackets closing a class entry.
QString classTypeOf(const QString& entry) {
    // For "X:Name[B]" (9 characters) mid(7, 1) gives "B"; a text under 2 characters gives an empty
    // type, which matches neither branch in adg_desgDblClickCell.
    return entry.size() < 2 ? QString() : entry.mid(entry.size() - 2, 1);
}

// Colours only cells that already hold an item, so it has to run after a fill. Row 0 is the header
// (yellow on green); every other row gets blue text.
void paintGrid(StringGrid* grid) {
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int column = 0; column < grid->columnCount(); ++column)
            if (QTableWidgetItem* entry = grid->item(row, column)) {
                if (row == 0) {
                    entry->setBackground(green);
                    entry->setForeground(QColor(255, 255, 0));
                } else {
                    entry->setForeground(blue);
                }
            }
}

// Starts at two rows, the same shape resetBrowserGrid returns the browser grid to.
StringGrid* makeGrid(const QString& name, int columns, QWidget* parent) {
    auto* grid = new StringGrid(name, columns, parent);
    grid->setLineColor(green);
    grid->setRowCount(2);
    return grid;
}

// Appends to the button's existing style sheet rather than replacing it, so styling already on the
// button is kept.
void lookWhiteOnPurple(ColorButton* button) {
    button->setFaceColor(purple);
    button->setStyleSheet(button->styleSheet() + QStringLiteral(" QPushButton { color: white; }"));
}

} // namespace

// The overlap sheet becomes this page's own layout, while the browser is built into the subject
// sheet's p_desg. The subject sheet must therefore already have made p_desg, cmb_desg_program,
// adg_bs_det and its buttons before this constructor runs.
OverlapPage::OverlapPage(TDM& dm, Session& session, SubjectDetailPage& subjects)
    : Page(dm, session, QStringLiteral("tab_subj_overlap"))
    , subjects(subjects) {
    buildOverlapSheet();
    buildBrowser();
}

void OverlapPage::buildOverlapSheet() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("p_overlap_top"));
    // The #p_overlap_top selector keeps the olive background on the strip itself instead of
    // cascading to the button inside it.
    strip->setStyleSheet(QStringLiteral("#p_overlap_top { background: %1; }").arg(olive.name()));
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(4, 2, 4, 2);
    ColorButton22 =
        new ColorButton(QStringLiteral("ColorButton22"), QStringLiteral("回科目明細畫面"), strip);
    stripRow->addWidget(ColorButton22);
    stripRow->addStretch(1);
    column->addWidget(strip);

    grp_overlap =
        new QGroupBox(QStringLiteral("顯示已存在線上同課同名資料；系所紅色代表維護單位"), this);
    grp_overlap->setObjectName(QStringLiteral("grp_overlap"));
    // The ID selectors confine the yellow fill and red title to the box, not to the grid inside
    // it.
    grp_overlap->setStyleSheet(QStringLiteral("#grp_overlap { background: #ffff00; }"
                                              " #grp_overlap::title { color: #ff0000; }"));
    auto* box = new QVBoxLayout(grp_overlap);
    adg_overlap = makeGrid(QStringLiteral("adg_overlap"), overlapHeaders.size(), grp_overlap);
    box->addWidget(adg_overlap);
    column->addWidget(grp_overlap, 1);

    connectGuarded(ColorButton22, &QPushButton::clicked, this, &OverlapPage::ColorButton22Click);
}

void OverlapPage::buildBrowser() {
    QWidget* p_desg = subjects.p_desg;
    // This fixed width is what placeBrowser subtracts from the detail grid's width to pin the
    // panel to its right edge.
    p_desg->setFixedWidth(539);
    // A palette Window colour only paints when autoFillBackground is on, so both steps are needed
    // for the olive face.
    p_desg->setAutoFillBackground(true);
    QPalette face = p_desg->palette();
    face.setColor(QPalette::Window, olive);
    p_desg->setPalette(face);

    auto* column = new QVBoxLayout(p_desg);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(2);
    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(2);

    cmb_frdep = new QComboBox(p_desg);
    cmb_frdep->setObjectName(QStringLiteral("cmb_frdep"));
    // Editable so a department can be typed, and NoInsert so typed text never becomes a list item.
    // cmb_frdepChange ignores any text without a colon, which is how it tells typing from a picked
    // entry.
    cmb_frdep->setEditable(true);
    cmb_frdep->setInsertPolicy(QComboBox::NoInsert);
    cmb_class = new QComboBox(p_desg);
    cmb_class->setObjectName(QStringLiteral("cmb_class"));
    // Never shown: opening the browser replaces them.
    cmb_class->addItems({QStringLiteral("學士班"), QStringLiteral("碩士班"),
                         QStringLiteral("博士班"), QStringLiteral("碩士在職專班")});
    // The program combo is the subject sheet's own and is only made editable here;
    // ColorButton7Click reads its text as the program filter.
    cmb_desg_program = subjects.cmb_desg_program;
    cmb_desg_program->setEditable(true);
    cmb_desg_program->setInsertPolicy(QComboBox::NoInsert);
    e_qsubj = new QLineEdit(p_desg);
    e_qsubj->setObjectName(QStringLiteral("e_qsubj"));

    const auto label = [p_desg](const QString& caption) {
        auto* made = new QLabel(caption, p_desg);
        made->setStyleSheet(QStringLiteral("color: white;"));
        return made;
    };
    form->addRow(label(QStringLiteral("系所")), cmb_frdep);
    form->addRow(label(QStringLiteral("學制")), cmb_class);
    form->addRow(label(QStringLiteral("學程")), cmb_desg_program);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(e_qsubj, 1);
    ColorButton7 = new ColorButton(QStringLiteral("ColorButton7"), QStringLiteral("查詢"), p_desg);
    ColorButton8 = new ColorButton(QStringLiteral("ColorButton8"), QStringLiteral("離開"), p_desg);
    nameRow->addWidget(ColorButton7);
    nameRow->addWidget(ColorButton8);
    form->addRow(label(QStringLiteral("科目名稱")), nameRow);
    column->addLayout(form);

    adg_desg = makeGrid(QStringLiteral("adg_desg"), browserHeaders.size(), p_desg);
    for (int hidden = browserShown; hidden < browserHeaders.size(); ++hidden)
        adg_desg->setColumnHidden(hidden, true);
    column->addWidget(adg_desg, 1);

    // Three buttons of the subject sheet are restyled here, and this page handles their clicks
    // below.
    lookWhiteOnPurple(subjects.btn_desg);
    lookWhiteOnPurple(subjects.btn_voerlap);
    subjects.ColorButton12->setFaceColor(purple);

    m_detailGrid = subjects.adg_bs_det;
    m_browser = subjects.p_desg;
    // Resize events of the detail grid come to eventFilter, which re-pins the browser; the first
    // placeBrowser call covers the size the grid has now.
    m_detailGrid->installEventFilter(this);
    placeBrowser();

    connectGuarded(subjects.btn_desg, &QPushButton::clicked, this, &OverlapPage::btn_desgClick);
    connectGuarded(subjects.btn_voerlap, &QPushButton::clicked, this,
                   &OverlapPage::btn_voerlapClick);
    connectGuarded(subjects.ColorButton12, &QPushButton::clicked, this,
                   &OverlapPage::ColorButton12Click);
    // Each combo change drives the next list: a department fills the classes, a class fills the
    // programs, and a program change only empties the grid.
    connectGuarded(cmb_frdep, &QComboBox::currentTextChanged, this, &OverlapPage::cmb_frdepChange);
    connectGuarded(cmb_class, &QComboBox::currentIndexChanged, this, &OverlapPage::cmb_classChange);
    connectGuarded(cmb_desg_program, &QComboBox::currentTextChanged, this,
                   &OverlapPage::cmb_desg_programChange);
    connectGuarded(ColorButton7, &QPushButton::clicked, this, &OverlapPage::ColorButton7Click);
    connectGuarded(ColorButton8, &QPushButton::clicked, this, &OverlapPage::ColorButton8Click);
    connectGuarded(adg_desg, &StringGrid::dblClickCell, this, &OverlapPage::adg_desgDblClickCell);
}

bool OverlapPage::eventFilter(QObject* watched, QEvent* event) {
    // Reacts only to the detail grid's resizes and hands every event on to Page, so nothing is
    // consumed here.
    if (event->type() == QEvent::Resize && watched == m_detailGrid)
        placeBrowser();
    return Page::eventFilter(watched, event);
}

void OverlapPage::placeBrowser() {
    // Either widget may already be destroyed; the QPointers then read null and nothing moves.
    if (!m_detailGrid || !m_browser)
        return;
    QWidget* grid = m_detailGrid;
    QWidget* p_desg = m_browser;
    // x is the grid's width less the panel's, never below 0. An 800-wide grid puts the 539-wide
    // panel at x 261, and a 400-wide grid puts it at 0. The panel takes the grid's full height,
    // and raise keeps it above the grid.
    p_desg->setGeometry(qMax(0, grid->width() - p_desg->width()), 0, p_desg->width(),
                        grid->height());
    p_desg->raise();
}

void OverlapPage::resetBrowserGrid() {
    adg_desg->clearCells();
    adg_desg->setRowCount(2);
}

void OverlapPage::btn_desgClick() {
    // Opening the browser clears the panel's M/P mark and hands an empty subject number to
    // choosePrerequisiteSubject, so a pick from an earlier opening does not carry over.
    subjects.lab_mp->clear();
    subjects.choosePrerequisiteSubject(QString());
    resetBrowserGrid();
    {
        // Refilling the lists is no choice of the user's.
        const QSignalBlocker quietDep(cmb_frdep);
        const QSignalBlocker quietClass(cmb_class);
        const QSignalBlocker quietProgram(cmb_desg_program);
        cmb_frdep->clear();
        cmb_class->clear();
        cmb_desg_program->clear();

        // The year is quoted once and spliced into both halves of the union.
        const QString year = q(session.cur_rule_year);
        // Departments of type C that have a type B child, together with departments of type D that
        // have any child. Joining back to tbzt_depyear as m on depyr_code supplies the columns
        // read below, and the result is ordered by depyr_id.
        dm.runQuery(
            dm.q1,
            QStringLiteral(
                "select m.year , m.depyr_code, m.dep_name from academic..tbzt_depyear as m join ( "
                "select a.DEPYR_CODE,a.DEP_NAME,A.LOCATION from academic..tbZT_DEPYEAR a (nolock) "
                "join academic..tbzt_depyear as b (nolock) on (b.parent=a.DEPYR_ID) where "
                "a.YEAR='") +
                year +
                QStringLiteral(
                    "'and a.D_TYPE = 'C' and b.D_TYPE='B' union select "
                    "a.DEPYR_CODE,a.DEP_NAME,A.LOCATION from academic..tbzt_depyear a (nolock) "
                    "join academic..tbzt_depyear as b (nolock) on (b.parent=a.DEPYR_ID) where "
                    "a.YEAR='") +
                year +
                QStringLiteral("' and a.D_TYPE = 'D' ) as n on m.depyr_code=n.depyr_code order "
                               "by depyr_id"));
        Dataset& rows = dm.q1;
        // Each item reads "code:name", for example "A0123:Dept", the shape codeOf splits at its
        // first colon.
        for (rows.first(); !rows.eof(); rows.next())
            cmb_frdep->addItem(trim_spaces(rows.fieldText(QStringLiteral("depyr_code"))) +
                               QStringLiteral(":") +
                               trim_spaces(rows.fieldText(QStringLiteral("dep_name"))));
        // No department is left chosen, and the blockers keep cmb_frdepChange from running, so the
        // class and program lists stay empty until the user picks one.
        cmb_frdep->setCurrentIndex(-1);
        cmb_frdep->setEditText(QString());
    }
    placeBrowser();
    subjects.p_desg->show();
}

void OverlapPage::cmb_frdepChange() {
    {
        // Only the class list empties: the program list stays as it was.
        const QSignalBlocker quiet(cmb_class);
        cmb_class->clear();
    }
    // Rows found for the earlier department no longer match, so the grid empties on every
    // department change.
    adg_desg->clearCells();

    const QString depCode = codeOf(cmb_frdep->currentText());
    // A typed text without a colon is not a list entry, so the class list stays empty and no query
    // runs.
    if (!cmb_frdep->currentText().contains(QLatin1Char(':')))
        return;
    const QString year = q(session.cur_rule_year);
    const QString code = q(depCode);
    // The first four characters of the department code serve as a LIKE prefix in the third part of
    // the union; for "A0123" it matches codes starting with "A012".
    const QString prefix = q(depCode.left(4));
    const QString select = QStringLiteral(
        "SELECT department.year as dep_year, department.dep_code as dep_code , "
        "department.DEP_NAME as dep_name, department.DEPYR_CODE as dep_depyr_code, "
        "degree.DEP_NAME as degree_name, degree.DEPYR_CODE as degree_code, department.d_type "
        "as dep_d_type ,degree.d_type FROM academic..tbZT_DEPYEAR college JOIN "
        "academic..tbZT_DEPYEAR department ON (department.parent = college.DEPYR_ID) JOIN "
        "academic..tbZT_DEPYEAR degree ON (degree.parent = department.DEPYR_ID) WHERE "
        "department.year='");
    // Three sets are merged. The first is degrees of type B under a type C department with this
    // code. The second is any degree under a type D department with this code. The third is
    // degrees of type G under a B, M or P department whose code shares the prefix.
    dm.runQuery(dm.q_tmp,
                select + year +
                    QStringLiteral("' AND DEPARTMENT.D_TYPE='C' AND DEGREE.D_TYPE='B' and "
                                   "department.depyr_code='") +
                    code + QStringLiteral("' UNION ") + select + year +
                    QStringLiteral("' AND DEPARTMENT.D_TYPE='D' and department.depyr_code='") +
                    code + QStringLiteral("' UNION ") + select + year +
                    QStringLiteral("' AND DEPARTMENT.D_TYPE IN ('B','M','P') AND "
                                   "DEGREE.D_TYPE='G' and department.depyr_code like '") +
                    prefix + QStringLiteral("%'"));
    Dataset& rows = dm.q_tmp;
    // Held to the end of the method, so neither the additions nor the reset to index -1 runs
    // cmb_classChange.
    const QSignalBlocker quiet(cmb_class);
    for (rows.first(); !rows.eof(); rows.next())
        cmb_class->addItem(rows.fieldText(QStringLiteral("degree_code")) + QStringLiteral(":") +
                           rows.fieldText(QStringLiteral("degree_name")) + QStringLiteral("[") +
                           rows.fieldText(QStringLiteral("d_type")) + QStringLiteral("]"));
    cmb_class->setCurrentIndex(-1);
}

void OverlapPage::cmb_classChange() {
    {
        // Blocked so emptying the program list does not run cmb_desg_programChange.
        const QSignalBlocker quiet(cmb_desg_program);
        cmb_desg_program->clear();
    }
    adg_desg->clearCells();

    const QString entry = cmb_class->currentText();
    // Only a picked class entry has a colon; typed text leaves the program list empty and runs no
    // query.
    if (!entry.contains(QLatin1Char(':')))
        return;
    // Programs from both rule_program_basic and rule_college_use for the class code, with
    // selection-group columns joined from rule_program_selmas and seldet; only program_id and
    // program_name are read below.
    dm.runQuery(
        dm.q_tmp,
        QStringLiteral(
            "select a.rule_year,a.dep_id,a.depyr_code,b.program_seq, a.program_id, "
            "b.program_type_id, b.program_name, b.program_engname, a.program_credit, "
            "b.program_must_sele,b.program_memo,b.program_note, "
            "b.program_dep_id,b.unit_level,g.program_n,g.program_m from (select rule_year, "
            "program_id, dep_id ,depyr_code, program_credit from tavo_dbase..rule_program_basic "
            "union select rule_year, program_id, class_id,depyr_code, program_credit from "
            "tavo_dbase..rule_college_use r ) as a left outer join tavo_dbase..rule_program_basic "
            "b on a.rule_year=b.rule_year and a.program_id=b.program_id left join "
            "tavo_dbase..sub_class as d on a.dep_id=d.class_id left join ( select "
            "e.rule_year,e.dep_id, e.program_n, e.program_m, f.program_id from "
            "tavo_dbase..rule_program_selmas e LEFT OUTER JOIN tavo_dbase..rule_program_seldet f "
            "ON e.program_selmas_id = f.program_selmas_id) as g on a.rule_year=g.rule_year and "
            "a.dep_id=g.dep_id and a.program_id=g.program_id where a.rule_year='") +
            q(session.cur_rule_year) + QStringLiteral("' and a.depyr_code='") +
            q(classCodeOf(entry)) +
            QStringLiteral("' order by d.college,d.dep_level,a.dep_id ,b.program_seq"));
    Dataset& rows = dm.q_tmp;
    // Held so that neither filling nor clearing the choice empties the grid again through
    // cmb_desg_programChange.
    const QSignalBlocker quiet(cmb_desg_program);
    for (rows.first(); !rows.eof(); rows.next())
        cmb_desg_program->addItem(rows.fieldText(QStringLiteral("program_id")) +
                                  QStringLiteral(":") +
                                  rows.fieldText(QStringLiteral("program_name")));
    cmb_desg_program->setCurrentIndex(-1);
    // An empty program text means no program filter in ColorButton7Click's query.
    cmb_desg_program->setEditText(QString());
}

void OverlapPage::cmb_desg_programChange() {
    // Any change of program makes the listed rows stale.
    adg_desg->clearCells();
}

void OverlapPage::ColorButton7Click() {
    const QString namePart = e_qsubj->text();
    // The typed name is refused before any query when IsUnsafeInput flags it.
    if (dm.IsUnsafeInput(namePart)) {
        prompt().message(TDM::msg_unsafe_input);
        return;
    }
    // Department and class are required; the program and the name part are optional filters.
    if (trim_spaces(cmb_frdep->currentText()).isEmpty()) {
        prompt().message(QStringLiteral("請點選系所!!"));
        return;
    }
    if (trim_spaces(cmb_class->currentText()).isEmpty()) {
        prompt().message(QStringLiteral("請點選學制!!"));
        return;
    }
    const QString programText = cmb_desg_program->currentText();

    QString sql = QStringLiteral(
        "select a.rule_year,a.program_id,a.dep_id,a.depyr_code,f.dep_name+e.dep_name as "
        "short_name, a.program_credit, b.general_id, b.program_type_id,b.program_name , c.ident "
        "as rel_ident , c.subject_sysno,c.subject_level,c.subject_seme,c.subject_must_sele, "
        "c.subject_seq,c.subject_note, d.dep_id as priv_dep, d.subject_id, "
        "d.subject_name,d.subject_engname, d.subject_credit,b.program_must_sele, "
        "b.program_memo,b.program_seq,b.program_note,b.unit_level ,b.ident as subj_ident from( "
        "select rule_year,program_id,dep_id ,depyr_code,program_credit from "
        "tavo_dbase..rule_program_basic union select rule_year,program_id,class_id,depyr_code, "
        "program_credit from tavo_dbase..rule_college_use r) as a left outer join "
        "tavo_dbase..rule_program_basic b on a.rule_year=b.rule_year and "
        "a.program_id=b.program_id LEFT JOIN tavo_dbase..rule_program_relation as c on "
        "a.rule_year=c.rule_year and a.dep_id=c.dep_id and a.depyr_code=c.depyr_code and "
        "a.program_id = c.program_id lEFT JOIN tavo_dbase..rule_subject AS d ON "
        "c.rule_year=d.rule_year and c.subject_sysno = d.subject_sysno left join "
        "ACADEMIC..tbZT_DEPYEAR e on a.depyr_code=e.depyr_code left join "
        "academic..tbZT_DEPYEAR f on e.PARENT=f.DEPYR_ID where a.rule_year='");
    sql += q(session.cur_rule_year) + QStringLiteral("'");
    // The class code is the first 12 characters of the class entry.
    sql += QStringLiteral(" AND a.depyr_code='") + q(classCodeOf(cmb_class->currentText())) +
           QStringLiteral("'");
    // When a program is picked, the part before its colon becomes the program_id filter.
    if (!programText.isEmpty())
        sql += QStringLiteral(" AND a.program_id='") + q(codeOf(programText)) + QStringLiteral("'");
    // The name part matches anywhere in subject_name.
    if (!namePart.isEmpty())
        sql += QStringLiteral(" AND d.subject_name like '%") + q(namePart) + QStringLiteral("%'");
    sql += QStringLiteral(" order by e.dep_level,a.dep_id, b.program_seq , "
                          "c.subject_seq,c.subject_must_sele");
    dm.runQuery(dm.q_tmp, sql);

    Dataset& rows = dm.q_tmp;
    // The prerequisite texts come from statements of their own; the rows stay
    // in q_tmp.
    adg_desg->fill(rows, browserHeaders, [this, &rows] {
        // SubjectKey::at reads the key of the current row. That key feeds the prerequisite text,
        // the program and number columns, and the hidden department column.
        const SubjectKey key = SubjectKey::at(rows);
        // Credits print with up to 15 significant digits and no trailing zeros: 3.0 shows as "3"
        // and 2.5 as "2.5".
        return QStringList{
            trim_spaces(rows.fieldText(QStringLiteral("short_name"))),
            trim_spaces(rows.fieldText(QStringLiteral("program_name"))),
            trim_spaces(rows.fieldText(QStringLiteral("subject_id"))),
            trim_spaces(rows.fieldText(QStringLiteral("subject_name"))),
            trim_spaces(rows.fieldText(QStringLiteral("subject_engname"))),
            QString::number(rows.fieldDouble(QStringLiteral("subject_credit")), 'g', 15),
            subjects.describe_pre_subjects(key),
            rows.fieldText(QStringLiteral("subject_note")),
            key.program_id,
            key.subject_sysno,
            rows.fieldText(QStringLiteral("rel_ident")),
            rows.fieldText(QStringLiteral("subj_ident")),
            key.dep_id,
        };
    });
    paintGrid(adg_desg);
    adg_desg->fitColumns();
}

void OverlapPage::adg_desgDblClickCell(int row, int /*column*/) {
    // The subject panel's add runs first, even for a double-click on the header row.
    subjects.det_btn_addClick();
    // Set even when the add was refused.
    subjects.picked_from_browser = QStringLiteral("true");
    // Row 0 is the header; a double-click there still starts the add but copies nothing.
    if (row <= 0)
        return;

    // cell takes the column first, so column 2 is 科目代碼. A code containing "@" is not copied and
    // leaves the subject code empty.
    const QString code = adg_desg->cell(2, row);
    subjects.e_subject_id->setText(code.contains(QLatin1Char('@')) ? QString() : code);
    subjects.e_subject_name->setText(adg_desg->cell(3, row));
    subjects.e_subject_engname->setText(adg_desg->cell(4, row));
    subjects.e_subject_credit->setText(adg_desg->cell(5, row));
    const QString entry = cmb_class->currentText();
    // The prerequisite text is rebuilt from the rule year, the row's hidden department code
    // (column 12), the current class code, the program id (column 8) and the subject number
    // (column 9).
    subjects.e_pre_name->setText(subjects.describe_pre_subjects(
        {session.cur_rule_year, adg_desg->cell(12, row), classCodeOf(entry), adg_desg->cell(8, row),
         adg_desg->cell(9, row)}));
    subjects.e_subject_note->setText(adg_desg->cell(7, row));

    // For "X:Name[B]" the type is B: the row's subject number is taken over and chosen as
    // prerequisite subject, and the M/P mark clears. For M or P only the mark shows the letter,
    // and any other type changes neither.
    const QString type = classTypeOf(entry);
    if (type == QLatin1String("B")) {
        const QString sysno = adg_desg->cell(9, row);
        subjects.e_subject_sysno->setText(sysno);
        subjects.choosePrerequisiteSubject(sysno);
        subjects.lab_mp->clear();
    } else if (type == QLatin1String("M") || type == QLatin1String("P")) {
        subjects.lab_mp->setText(type);
    }

    // The picked subject's code, name and credits are taken as they are.
    for (QLineEdit* locked :
         {subjects.e_subject_id, subjects.e_subject_name, subjects.e_subject_credit}) {
        EditPanel::close(locked);
        EditPanel::setReadOnlyLook(locked);
    }
    // Year, semester and required/elective must be chosen anew.
    subjects.e_subject_level->setCurrentIndex(-1);
    subjects.e_subject_seme->setCurrentIndex(-1);
    subjects.e_subject_must->setCurrentIndex(-1);
}

void OverlapPage::ColorButton8Click() {
    e_qsubj->clear();
    resetBrowserGrid();
    {
        // Blocked so clearing the lists does not run their change handlers; the next opening
        // refills them in btn_desgClick.
        const QSignalBlocker quietDep(cmb_frdep);
        const QSignalBlocker quietClass(cmb_class);
        const QSignalBlocker quietProgram(cmb_desg_program);
        cmb_frdep->clear();
        cmb_class->clear();
        cmb_desg_program->clear();
    }
    subjects.p_desg->hide();
}

void OverlapPage::btn_voerlapClick() {
    setTabShown(this, true);
    turnTo(this);

    // Name and credits are trimmed and then matched exactly, not with LIKE.
    const QString name = trim_spaces(subjects.e_subject_name->text());
    const QString credit = trim_spaces(subjects.e_subject_credit->text());
    // Every use in the rule year of that subject, limited to classes of type B or of type G under
    // a type B parent. priv_dep, the subject's own unit, is compared with dep_id below.
    dm.runQuery(
        dm.q_subj,
        QStringLiteral(
            "select a.rule_year,a.program_id,a.dep_id,a.depyr_code,e.dep_name, a.program_credit, "
            "b.general_id, b.program_type_id,b.program_name , c.ident, "
            "c.subject_sysno,c.subject_level,c.subject_seme,c.subject_must_sele, "
            "c.subject_seq,c.subject_note, d.dep_id as priv_dep, d.subject_id, "
            "d.subject_name,d.subject_engname, d.subject_credit,b.program_must_sele, "
            "b.program_memo,b.program_seq,b.program_note,b.unit_level from( select "
            "rule_year,program_id,dep_id ,depyr_code,program_credit from "
            "tavo_dbase..rule_program_basic union select "
            "rule_year,program_id,class_id,depyr_code,program_credit from "
            "tavo_dbase..rule_college_use r) as a left outer join tavo_dbase..rule_program_basic "
            "b on a.rule_year=b.rule_year and a.program_id=b.program_id LEFT JOIN "
            "tavo_dbase..rule_program_relation as c on a.rule_year=c.rule_year and "
            "a.dep_id=c.dep_id and a.depyr_code=c.depyr_code and a.program_id = c.program_id and "
            "a.dep_id=c.dep_id lEFT JOIN tavo_dbase..rule_subject AS d ON "
            "c.rule_year=d.rule_year and c.subject_sysno = d.subject_sysno left join "
            "academic..tbzt_depyear as e on a.depyr_code=e.depyr_code join "
            "academic..tbzt_depyear as f on e.parent=f.depyr_id where a.rule_year='") +
            q(session.cur_rule_year) +
            QStringLiteral("' and ((e.D_TYPE='B' ) OR (e.D_TYPE='G' AND f.D_TYPE='B')) and "
                           "d.subject_name='") +
            q(name) + QStringLiteral("' and d.subject_credit='") + q(credit) +
            QStringLiteral("' order by e.dep_level,a.dep_id, a.depyr_code, b.program_seq , "
                           "c.subject_seq,c.subject_must_sele"));

    Dataset& rows = dm.q_subj;
    adg_overlap->fill(rows, overlapHeaders, [this, &rows] {
        const SubjectKey key = SubjectKey::at(rows);
        // A credit of exactly "0" shows as an empty cell.
        const QString credit = rows.fieldText(QStringLiteral("subject_credit"));
        return QStringList{
            key.subject_sysno,
            key.dep_id,
            rows.fieldText(QStringLiteral("program_name")),
            rows.fieldText(QStringLiteral("subject_id")),
            rows.fieldText(QStringLiteral("subject_name")),
            credit == QLatin1String("0") ? QString() : credit,
            rows.fieldText(QStringLiteral("subject_level")),
            rows.fieldText(QStringLiteral("subject_seme")),
            rows.fieldText(QStringLiteral("subject_must_sele")),
            subjects.describe_pre_subjects(key),
            rows.fieldText(QStringLiteral("ident")),
        };
    });
    paintGrid(adg_overlap);
    // The unit that keeps the subject record shows in red.
    rows.first();
    // Grid row r holds record r because row 0 is the header. rows.first() rewinds after the fill
    // has walked the dataset, and the loop then steps rows 1 to recordCount in line with the
    // records.
    for (int row = 1; row <= rows.recordCount(); ++row, rows.next())
        if (rows.fieldText(QStringLiteral("dep_id")) == rows.fieldText(QStringLiteral("priv_dep")))
            if (QTableWidgetItem* entry = adg_overlap->item(row, 1))
                entry->setForeground(red);
    adg_overlap->fitColumns();
}

void OverlapPage::ColorButton22Click() {
    turnTo(&subjects);
    setTabShown(this, false);
}

void OverlapPage::ColorButton12Click() {}

} // namespace kegui

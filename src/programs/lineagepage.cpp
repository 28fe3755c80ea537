/*
 * Lists a unit's programs across the rule years traced to the current unit, and lets the user
 * change which earlier program one of them continues. btn_dnaClick runs one joined query into
 * dm.q_tmp. From the same rows it fills the eight-column grid and fills CmdDna with "code:name"
 * choices. Clicking a grid row copies that row's program fields and its ident into the read-only
 * edits. Button2Click takes the code before the colon of CmdDna's text, writes it to the row whose
 * ident sits in Edtident, and reruns the query so that grid and chooser show the stored link.
 */
#include "lineagepage.h"

#include "data/dm.h"
#include "data/session.h"
#include "data/textutil.h"
#include "widgets/colorbutton.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"
#include "widgets/stringgrid.h"
#include "widgets/unsafeinput.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kegui {
namespace {

// The stylesheet selects the strip by its object name, so the colour paints the strip itself and
// not its child widgets; WA_StyledBackground is what makes a plain QWidget paint a stylesheet
// background at all.
QWidget* newStrip(const QString& name, const QString& colour, QWidget* parent) {
    auto* strip = new QWidget(parent);
    strip->setObjectName(name);
    strip->setAttribute(Qt::WA_StyledBackground, true);
    strip->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(name, colour));
    return strip;
}

// Short form of quote_sql_text, used for every value spliced between single quotes in this file's
// statements.
QString q(const QString& text) {
    return quote_sql_text(text);
}

// Built once. The order must match the columns array in btn_dnaClick and the cell indices read by
// adg_dnaClickCell: 2 program code, 3 name, 5 inherited code, 6 inherited name, 7 ident.
const QStringList& lineageHeaders() {
    static const QStringList headers = {
        QStringLiteral("學年"),         QStringLiteral("系班別"),   QStringLiteral("學程代號"),
        QStringLiteral("學程名稱"),     QStringLiteral("學程學分"), QStringLiteral("繼承學程號"),
        QStringLiteral("繼承學程名稱"), QStringLiteral("序號")};
    return headers;
}

} // namespace

// Three parts from top to bottom: the query strip, the field strip and the grid. The grid gets
// stretch 1, so it takes all the extra height.
LineagePage::LineagePage(TDM& dm, Session& session)
    : Page(dm, session, QStringLiteral("TabSheet1")) {
    auto* column = new QVBoxLayout(this);

    Panel30 = newStrip(QStringLiteral("Panel30"), QStringLiteral("olive"), this);
    auto* query = new QHBoxLayout(Panel30);
    btn_dna = new ColorButton(QStringLiteral("btn_dna"), QStringLiteral("查詢"), Panel30);
    query->addWidget(btn_dna);
    query->addStretch(1);
    column->addWidget(Panel30);

    Panel31 = newStrip(QStringLiteral("Panel31"), QStringLiteral("green"), this);
    auto* fields = new QGridLayout(Panel31);
    // Puts the caption at (row, col) and a read-only edit at (row, col + 1), then returns the
    // edit; for example, (1, 2) puts 繼承學程名稱 in column 2 and its edit in column 3.
    const auto addField = [&](int row, int col, const QString& label, const QString& caption,
                              const QString& name) {
        auto* text = new QLabel(caption, Panel31);
        text->setObjectName(label);
        fields->addWidget(text, row, col);
        auto* edit = new QLineEdit(Panel31);
        edit->setObjectName(name);
        edit->setReadOnly(true);
        fields->addWidget(edit, row, col + 1);
        return edit;
    };
    prg_id = addField(0, 0, QStringLiteral("Label58"), QStringLiteral("學程代號"),
                      QStringLiteral("prg_id"));
    prg_name = addField(0, 2, QStringLiteral("Label59"), QStringLiteral("學程名稱"),
                        QStringLiteral("prg_name"));
    prg_dna = addField(1, 0, QStringLiteral("Label60"), QStringLiteral("繼承學程代號"),
                       QStringLiteral("prg_dna"));
    prg_dnaname = addField(1, 2, QStringLiteral("Label61"), QStringLiteral("繼承學程名稱"),
                           QStringLiteral("prg_dnaname"));
    // Holds the ident of the clicked grid row. It is read-only, so only a grid click sets it, and
    // Button2Click uses it as the key of the update.
    Edtident = new QLineEdit(Panel31);
    Edtident->setObjectName(QStringLiteral("Edtident"));
    Edtident->setReadOnly(true);
    fields->addWidget(Edtident, 2, 1);
    auto* label62 = new QLabel(QStringLiteral("更正後繼承學程代號"), Panel31);
    label62->setObjectName(QStringLiteral("Label62"));
    fields->addWidget(label62, 2, 2);
    CmdDna = new QComboBox(Panel31);
    CmdDna->setObjectName(QStringLiteral("CmdDna"));
    // The user may type into the chooser, but typed text is never added as an item; Button2Click
    // reads currentText, so typed text is used exactly as typed.
    CmdDna->setEditable(true);
    CmdDna->setInsertPolicy(QComboBox::NoInsert);
    fields->addWidget(CmdDna, 2, 3);
    Button2 = new ColorButton(QStringLiteral("Button2"), QStringLiteral("修改"), Panel31);
    fields->addWidget(Button2, 2, 4);
    column->addWidget(Panel31);

    adg_dna = new StringGrid(QStringLiteral("adg_dna"), 8, this);
    adg_dna->setHeaders(lineageHeaders());
    column->addWidget(adg_dna, 1);

    connectGuarded(btn_dna, &QPushButton::clicked, this, &LineagePage::btn_dnaClick);
    connectGuarded(Button2, &QPushButton::clicked, this, &LineagePage::Button2Click);
    connectGuarded(adg_dna, &StringGrid::clickCell, this, &LineagePage::adg_dnaClickCell);
}

void LineagePage::btn_dnaClick() {
    // Refuses to query while the field strip holds input that ContainsUnsafeInput rejects.
    if (ContainsUnsafeInput(Panel31)) {
        prompt().message(TDM::msg_unsafe_input);
        return;
    }
    // Joins each program to the program named by its program_dna, so a program whose link matches
    // no program_id is left out. c is the program's class row and d its parent, and dep_name is
    // the parent's name followed by the class name. e keeps only the depyr codes traced from the
    // session's rule year and depyr code. The ordering by name and then by year puts one program's
    // years next to each other.
    const QString statement =
        QStringLiteral("select a.ident,a.rule_year,a.dep_id,a.depyr_code,"
                       "d.dep_name+c.dep_name as dep_name,   "
                       "a.program_id,a.program_name,a.program_credit, "
                       "a.program_dna,b.program_name as dna_name,  "
                       "a.create_date,a.update_date   "
                       "from  TAVO_DBASE..rule_program_basic  as a    "
                       "join  TAVO_DBASE..rule_program_basic as b on a.program_dna=b.program_id   "
                       "join  ACADEMIC..tbZT_DEPYEAR  as c on a.depyr_code =c.depyr_code   "
                       "join  ACADEMIC..tbZT_DEPYEAR  as d on c.parent =d.depyr_id     "
                       "jOIN  ( select depyr_codeb from academic..tbZT_depyr_year_trace  "
                       "where yeara='") %
        q(session.cur_rule_year) % QStringLiteral("' and depyr_codea='") %
        q(session.cur_depyr_code) %
        QStringLiteral(
            "') as e on a.depyr_code=e.depyr_codeb  ORDER BY A.PROGRAM_NAME ,a.rule_year");
    dm.runQuery(dm.q_tmp, statement);
    Dataset& rows = dm.q_tmp;
    static const QColor fixedColumn(0xE8, 0xF5, 0xE9);

    // The chooser is emptied first, so a run that finds no rows leaves no stale choices behind.
    CmdDna->clear();
    CmdDna->setEditText(QString());
    adg_dna->reset(rows.recordCount(), lineageHeaders());

    // Same order as lineageHeaders; ident goes last, into the 序號 column.
    static const char* const columns[] = {"rule_year",    "dep_name",       "program_id",
                                          "program_name", "program_credit", "program_dna",
                                          "dna_name",     "ident"};
    rows.first();
    // The grid row and the dataset cursor advance together, so grid row r holds record r; row 0 is
    // the header row.
    for (int row = 1; row <= rows.recordCount(); ++row, rows.next()) {
        for (int column = 0; column < 8; ++column)
            adg_dna->setCell(column, row, rows.fieldText(QLatin1String(columns[column])));
        // The choice uses the "code:name" form that Button2Click splits at the first colon.
        CmdDna->addItem(rows.fieldText(QStringLiteral("program_id")) % QStringLiteral(":") %
                        rows.fieldText(QStringLiteral("program_name")));
        // The year column stays put as the row's title.
        if (QTableWidgetItem* year = adg_dna->item(row, 0))
            year->setBackground(fixedColumn);
    }
    // Adding items must not choose one: 修改 waits for the user's choice.
    CmdDna->setCurrentIndex(-1);
    // Clearing the index alone would leave the edit text; this clears the text as well.
    CmdDna->setEditText(QString());
    adg_dna->fitColumns();
}

void LineagePage::adg_dnaClickCell(int row, int /*column*/) {
    // Row 0 holds the headers, not a program.
    if (row < 1)
        return;
    prg_id->setText(adg_dna->cell(2, row));
    prg_name->setText(adg_dna->cell(3, row));
    prg_dna->setText(adg_dna->cell(5, row));
    prg_dnaname->setText(adg_dna->cell(6, row));
    Edtident->setText(adg_dna->cell(7, row));
}

void LineagePage::Button2Click() {
    if (ContainsUnsafeInput(Panel31)) {
        prompt().message(TDM::msg_unsafe_input);
        return;
    }
    // For example, "1100000005:學程甲" yields "1100000005"; a text with no colon yields an empty
    // code, which is refused below.
    const QString chosen = trim_spaces(CmdDna->currentText());
    const qsizetype colon = chosen.indexOf(QLatin1Char(':'));
    // A text without "code:" would store an empty link and drop the program
    // out of every lineage; it is refused like no choice at all.
    const QString newDna = colon < 0 ? QString() : chosen.left(colon);
    if (newDna.isEmpty()) {
        prompt().message(QStringLiteral("請選擇更正後繼承學程代號!!"));
        return;
    }
    // Changes only the row whose ident was copied in by the last grid click.
    dm.runCommand(dm.q_tmp,
                  QStringLiteral("update TAVO_DBASE..rule_program_basic with (rowlock)  set "
                                 "program_dna='") %
                      q(newDna) % QStringLiteral("' where ident='") % q(Edtident->text()) %
                      QStringLiteral("'"));
    // The rerun shows the new inherited name in the grid and refills the chooser.
    btn_dnaClick();
}

// Clears the edits, the chooser and the grid cells, so no earlier unit's ident is left in Edtident
// for Button2Click.
void LineagePage::clear_lineage_sheet() {
    for (QLineEdit* edit : {prg_id, prg_name, prg_dna, prg_dnaname, Edtident})
        edit->clear();
    CmdDna->clear();
    CmdDna->setEditText(QString());
    adg_dna->clearCells();
}

} // namespace kegui

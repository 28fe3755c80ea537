// What fills the subject-detail sheet: the program chooser, the grid of a
// program's subjects, one row in the panel and the three describers.
#include "data/dm.h"
#include "data/session.h"
#include "data/textutil.h"
#include "data/unitstatements.h"
#include "rules/subjectdetailpage.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/prompt.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace kegui {
namespace {

// As elsewhere, quote_sql_text output always goes between single quotes in the SQL.
QString q(const QString& text) {
    return quote_sql_text(text);
}

// The shortest decimal form of a stored number: 3.0 shows as 3.
QString shortDecimal(double value) {
    // Fifteen significant digits in 'g' form drop trailing zeros, so 3.0 becomes "3" and 2.5
    // becomes "2.5", while short binary tails such as 0.1's do not appear.
    return QString::number(value, 'g', 15);
}

// "5選2" for a subject in a choose-M-of-N group, else empty.
QString choiceText(const Dataset& row) {
    // An empty or "0" subject_n means the subject is in no group. With subject_n 5 and subject_m 2
    // the text is "5選2".
    const QString n = row.fieldText(QStringLiteral("subject_n"));
    if (n.isEmpty() || n == QLatin1String("0"))
        return {};
    return n % QStringLiteral("選") % row.fieldText(QStringLiteral("subject_m"));
}

// Selects the item whose text equals `text`; no match selects nothing.
void selectExactly(QComboBox* box, const QString& text) {
    // findText returns -1 when nothing matches, and setCurrentIndex(-1) leaves the box with no
    // selection.
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly));
}

// The texts joined with "/" between them.

const QStringList gridHeaders = {
    QStringLiteral("科目序號"),   QStringLiteral("科目代碼"),
    QStringLiteral("科目名稱"),   QStringLiteral("科目英文名稱"),
    QStringLiteral("學分數"),     QStringLiteral("年級"),
    QStringLiteral("學期"),       QStringLiteral("必選修"),
    QStringLiteral("科目N選M"),   QStringLiteral("先修科目"),
    QStringLiteral("課群學群"),   QStringLiteral("基礎必修科目適用系所"),
    QStringLiteral("課程分類"),   QStringLiteral("備註"),
    QStringLiteral("rel流水號"),  QStringLiteral("sub流水號"),
    QStringLiteral("科目系統號"), QStringLiteral("科目分類")};

} // namespace

// oneRow picks a single relation row by its ident. Otherwise every row of a program is picked by
// program id. The program source is the union of rule_program_basic and rule_college_use, so a
// class also sees the college programs it uses. The session's year, department and depyr always
// filter.
QString SubjectDetailPage::detailSql(bool oneRow, const QString& key) const {
    QString sql = QStringLiteral(
        "select a.rule_year,a.program_id,a.dep_id ,a.depyr_code,e.short_name, a.program_credit, "
        "b.general_id, b.program_type_id, b.program_name , c.ident as rel_ident , "
        "c.subject_sysno, c.subject_level, c.subject_seme, c.subject_agree_count, case when "
        "k.must_sele='必' then k.must_sele else c.subject_must_sele end as subject_must_sele, "
        "c.subject_seq, c.subject_note,d.subject_eptype , d.subject_id, d.subject_name, "
        "d.subject_engname, d.subject_credit, d.dep_id as subj_dep, d.depyr_code as "
        "subj_depyr_code, d.ident as subj_ident, b.program_must_sele, "
        "b.program_memo,b.program_seq,b.program_note,b.unit_level , h.subject_n,h.subject_m from "
        "( select rule_year,program_id,dep_id ,depyr_code,program_credit from "
        "tavo_dbase..rule_program_basic union select "
        "rule_year,program_id,class_id,depyr_code,program_credit from tavo_dbase..rule_college_use "
        "r ) as a left outer join tavo_dbase..rule_program_basic b (nolock) on "
        "a.rule_year=b.rule_year and a.program_id=b.program_id LEFT JOIN "
        "tavo_dbase..rule_program_relation as c (nolock) on a.rule_year=c.rule_year and "
        "a.dep_id=c.dep_id and a.depyr_code=c.depyr_code and a.program_id = c.program_id lEFT "
        "JOIN tavo_dbase..rule_subject AS d (nolock) ON c.rule_year=d.rule_year and "
        "c.subject_sysno = d.subject_sysno left join tavo_dbase..sub_class as e (nolock) on "
        "a.dep_id=e.class_id left join (select f.rule_year, f.dep_id,f.depyr_code, f.program_id "
        ", f.subject_selmas_id, dsel.subject_sysno,f.subject_n, f.subject_m from ( select "
        "usel.rule_year, usel.dep_id,usel.depyr_code, usel.program_id, "
        "msel.subject_selmas_id,msel.subject_n, msel.subject_m from ( select rule_year, "
        "dep_id,depyr_code,program_id from tavo_dbase..rule_subject_selmas union select "
        "rule_year, class_id,depyr_code ,program_id from tavo_dbase..rule_college_use) as usel "
        "join tavo_dbase..rule_subject_selmas msel (nolock) on usel.rule_year=msel.rule_year and "
        "usel.program_id=msel.program_id ) as f join tavo_dbase..rule_subject_seldet as dsel "
        "(nolock) on f.rule_year=dsel.rule_year and f.subject_selmas_id=dsel.subject_selmas_id ) "
        "as h on a.rule_year=h.rule_year and a.dep_id=h.dep_id and a.depyr_code=h.depyr_code "
        "and a.program_id=h.program_id and c.subject_sysno=h.subject_sysno left join "
        "tavo_dbase..rule_program_subject_use as k on a.rule_year=k.rule_year and "
        "a.depyr_code=k.use_depyr_code and ");
    // One row shows "必" when any program marks the subject required for the class.
    if (!oneRow)
        sql += QStringLiteral("a.program_id=k.program_id and ");
    // The grid's order adds program_id ahead of program_seq, and the single-row query leaves it
    // out.
    sql += QStringLiteral("d.subject_sysno=k.subject_sysno where a.rule_year='") %
           q(session.cur_rule_year) % QStringLiteral("' and a.dep_id='") % q(session.cur_dep_id) %
           QStringLiteral("' and a.depyr_code='") % q(session.cur_depyr_code) %
           (oneRow ? QStringLiteral("' and c.ident='") : QStringLiteral("' and c.program_id='")) %
           q(key) %
           (oneRow ? QStringLiteral("' order by e.college,e.dep_level,b.program_seq "
                                    ",c.subject_seq,c.subject_must_sele")
                   : QStringLiteral("' order by e.college,e.dep_level,b.program_id,b.program_seq "
                                    ",c.subject_seq,c.subject_must_sele"));
    return sql;
}

// Fills the grid with no extra queries after the describers.
void SubjectDetailPage::load_subject_details(const QString& programId) {
    dm.runQuery(dm.q_bs_det, detailSql(false, programId));
    fillGrid();
}

// Rebuilds the grid from q_bs_det. The data rows are 1 to recordCount below the header row 0.
// Every row's three describer queries and the caller's after queries go to the server in a single
// runQueries call, after() last.
void SubjectDetailPage::fillGrid(QList<TDM::Query> after) {
    Dataset& rows = dm.q_bs_det;
    adg_bs_det->reset(rows.recordCount(), gridHeaders);

    // Each row's cells wait for its three describers, which travel together
    // for all rows; the grid's rows stay in q_bs_det.
    struct Row {
        SubjectKey key;
        QStringList cells;
        QStringList described;
    };
    QList<Row> grid;
    grid.reserve(rows.recordCount());
    rows.first();
    // The counter only bounds the loop; the cursor advances with it, one record per entry of grid.
    for (int row = 1; row <= rows.recordCount(); ++row, rows.next()) {
        const SubjectKey key = SubjectKey::at(rows);
        // Of the 18 cells, column 14 (rel_ident) is what a click and the order save read back, and
        // column 16 (sysno) is what the save uses for the classes' copies. Column 12 holds the
        // program id.
        grid.append({key,
                     {rows.fieldText(QStringLiteral("subject_seq")),
                      rows.fieldText(QStringLiteral("subject_id")),
                      rows.fieldText(QStringLiteral("subject_name")),
                      rows.fieldText(QStringLiteral("subject_engname")),
                      shortDecimal(rows.fieldDouble(QStringLiteral("subject_credit"))),
                      rows.fieldText(QStringLiteral("subject_level")),
                      rows.fieldText(QStringLiteral("subject_seme")),
                      rows.fieldText(QStringLiteral("subject_must_sele")), choiceText(rows),
                      // 9 to 11: the describers
                      QString(), QString(), QString(), key.program_id,
                      rows.fieldText(QStringLiteral("subject_note")),
                      rows.fieldText(QStringLiteral("rel_ident")),
                      rows.fieldText(QStringLiteral("subj_ident")), key.subject_sysno,
                      rows.fieldText(QStringLiteral("subject_eptype"))},
                     {}});
    }
    // All describers share q_tmp1, so each read callback has to consume its result before the next
    // query of the batch refills it.
    QList<TDM::Query> batch;
    // The describers keep references into grid's elements, so grid must not grow or shrink after
    // this loop.
    for (qsizetype i = 0; i < grid.size(); ++i) {
        queueDescribers(batch, grid[i].key, grid[i].described);
        // The row is shown once its last describer is read.
        batch.last().read = [this, &grid, i, read = batch.last().read] {
            read();
            Row& row = grid[i];
            // value(d) yields an empty string for any describer that added no text.
            for (int d = 0; d < 3; ++d)
                row.cells[9 + d] = row.described.value(d);
            for (int column = 0; column < 18; ++column)
                adg_bs_det->setCell(column, int(i) + 1, row.cells[column]);
        };
    }
    batch.append(after);
    // If a query throws, the rows filled so far are still painted and fitted before the exception
    // goes on.
    try {
        dm.runQueries(batch);
    } catch (...) {
        paintGrid();
        adg_bs_det->fitColumns();
        throw;
    }
    paintGrid();
    adg_bs_det->fitColumns();
}

// Always clears texts first, then queues three queries in a fixed order. texts[0], [1] and [2] are
// the prerequisites, the groups and the uses, matching cells 9 to 11 and e_pre_name, e_subj_grp
// and e_subj_use.
void SubjectDetailPage::queueDescribers(QList<TDM::Query>& batch, const SubjectKey& key,
                                        QStringList& texts) {
    texts.clear();
    batch.append({&dm.q_tmp1, preSubjectsSql(key), [this, &texts] { texts << readPreSubjects(); }});
    batch.append(
        {&dm.q_tmp1, subjectGroupsSql(key), [this, &texts] { texts << readSubjectGroups(); }});
    batch.append({&dm.q_tmp1, subjectUseSql(key), [this, &texts] { texts << readSubjectUse(); }});
}

// Scans the rows already held in q_bs_det without moving its cursor, and returns the key of the
// first row whose rel_ident matches. It gives nullopt when the column is missing, the ident is
// empty or no row matches.
std::optional<SubjectKey> SubjectDetailPage::gridRow(const QString& relIdent) const {
    const ResultSet& rows = dm.q_bs_det.result();
    const int ident = rows.columnIndex(QStringLiteral("rel_ident"));
    if (ident < 0 || relIdent.isEmpty())
        return std::nullopt;
    // An unknown column gives index -1, and value(-1) gives an empty QVariant, so that key part is
    // an empty string.
    auto text = [&rows](const QVariantList& row, const char* column) {
        return row.value(rows.columnIndex(QLatin1String(column))).toString();
    };
    for (const QVariantList& row : rows.rows)
        if (row.value(ident).toString() == relIdent)
            return SubjectKey{text(row, "rule_year"), text(row, "dep_id"), text(row, "depyr_code"),
                              text(row, "program_id"), text(row, "subject_sysno")};
    return std::nullopt;
}

// The header row gets a green background with yellow text, and data rows get blue text. Cells
// without an item are skipped.
void SubjectDetailPage::paintGrid() {
    for (int row = 0; row < adg_bs_det->rowCount(); ++row)
        for (int column = 0; column < adg_bs_det->columnCount(); ++column)
            if (QTableWidgetItem* entry = adg_bs_det->item(row, column)) {
                if (row == 0) {
                    entry->setBackground(QColor(0, 128, 0));
                    entry->setForeground(QColor(255, 255, 0));
                } else {
                    entry->setForeground(QColor(0, 0, 255));
                }
            }
}

// Yields one row whose str_ident is the largest relation ident of the program in the session's
// unit, or null when the program has none there.
QString SubjectDetailPage::lastRelationSql(const QString& programId) const {
    return QStringLiteral("select max(ident) as str_ident from "
                          "tavo_dbase..rule_program_relation where rule_year=") %
           trim_spaces(session.cur_rule_year) % QStringLiteral(" and program_id='") % q(programId) %
           QStringLiteral("' and dep_id='") % q(session.cur_dep_id) %
           QStringLiteral("' and depyr_code='") % q(session.cur_depyr_code) % QStringLiteral("'");
}

void SubjectDetailPage::query_last_relation_ident(const QString& programId) {
    // Callers read str_ident from q_abs_det before anything else overwrites it.
    dm.runQuery(dm.q_abs_det, lastRelationSql(programId));
}

void SubjectDetailPage::load_subject_row(const QString& relIdent) {
    // When the grid shows the row, its describers go with it in one request;
    // should the row turn out to be another program's or subject's, they are
    // asked again for the right one.
    const std::optional<SubjectKey> guess = gridRow(relIdent);
    QStringList described;
    // The detail row is always the first query. The describers follow only when the grid supplied
    // a guess.
    QList<TDM::Query> batch{{&dm.q_abs_det, detailSql(true, relIdent), {}}};
    if (guess)
        queueDescribers(batch, *guess, described);
    dm.runQueries(batch);
    Dataset& row = dm.q_abs_det;
    // Without a row, only found and finish change, and the edit fields keep their previous
    // contents.
    if (row.recordCount() == 0) {
        panel->found = QStringLiteral("false");
        panel->finish();
        return;
    }
    row.first();
    // This key is compared with the guess below. A nullopt guess never equals it, so the
    // describers are then asked for separately.
    const SubjectKey key = SubjectKey::at(row);
    const QString unitLevel = row.fieldText(QStringLiteral("unit_level"));
    e_rel_ident->setText(row.fieldText(QStringLiteral("rel_ident")));
    e_subj_ident->setText(row.fieldText(QStringLiteral("subj_ident")));
    e_subject_sysno->setText(key.subject_sysno);
    e_subject_id->setText(row.fieldText(QStringLiteral("subject_id")));
    e_subject_name->setText(row.fieldText(QStringLiteral("subject_name")));
    e_subject_engname->setText(row.fieldText(QStringLiteral("subject_engname")));
    e_subject_credit->setText(shortDecimal(row.fieldDouble(QStringLiteral("subject_credit"))));
    selectExactly(e_subject_eptype, row.fieldText(QStringLiteral("subject_eptype")));
    selectExactly(e_subject_agree_count, row.fieldText(QStringLiteral("subject_agree_count")));
    selectExactly(e_subject_level, row.fieldText(QStringLiteral("subject_level")));
    selectExactly(e_subject_seme, row.fieldText(QStringLiteral("subject_seme")));
    selectExactly(e_subject_must, row.fieldText(QStringLiteral("subject_must_sele")));
    e_subjsel_nm->setText(choiceText(row));
    const QString note = row.fieldText(QStringLiteral("subject_note"));
    // The describers reuse q_tmp1 only; the row stays in q_abs_det for callers.
    if (guess != key) {
        batch.clear();
        queueDescribers(batch, key, described);
        dm.runQueries(batch);
    }
    e_pre_name->setText(described.value(0));
    e_subj_grp->setText(described.value(1));
    e_subj_use->setText(described.value(2));
    e_subject_note->setText(note);
    // det_btn_delClick and the row click rely on this flag: it is "true" when the program's
    // unit_level equals the session's unit kind.
    panel->sameUnit =
        unitLevel == session.cur_unit_kind ? QStringLiteral("true") : QStringLiteral("false");
    panel->found = QStringLiteral("true");
    panel->finish();
}

// Runs the prerequisite query on its own, instead of in a batch, and reads it the same way.
QString SubjectDetailPage::describe_pre_subjects(const SubjectKey& key) {
    list_pre_subj2->clear();
    list_pre_subj3->clear();
    dm.runQuery(dm.q_tmp1, preSubjectsSql(key));
    return readPreSubjects();
}

QString SubjectDetailPage::preSubjectsSql(const SubjectKey& key) const {
    return unitsql::preSubjects(key);
}

// Each item reads "program=sysno:name", for example "A=S1:Calc". Rows whose pre_type is "*" go to
// list_pre_subj2 and all others go to list_pre_subj3.
QString SubjectDetailPage::readPreSubjects() {
    list_pre_subj2->clear();
    list_pre_subj3->clear();
    Dataset& rows = dm.q_tmp1;
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString item = rows.fieldText(QStringLiteral("program_name")) % QStringLiteral("=") %
                             rows.fieldText(QStringLiteral("pre_subject_sysno")) %
                             QStringLiteral(":") %
                             rows.fieldText(QStringLiteral("pre_subject_name"));
        if (rows.fieldText(QStringLiteral("pre_type")) == QLatin1String("*"))
            list_pre_subj2->addItem(item);
        else
            list_pre_subj3->addItem(item);
    }
    // The returned text is built from the same rows in q_tmp1 once the loop has walked them.
    return unitsql::preSubjectsText(rows);
}

QString SubjectDetailPage::describe_subject_use(const SubjectKey& key) {
    e_subj_use->clear();
    dm.runQuery(dm.q_tmp1, subjectUseSql(key));
    return readSubjectUse();
}

// Lists the classes that use the subject of this program, matching college_id and
// college_depyr_code to the key's dep_id and depyr_code.
QString SubjectDetailPage::subjectUseSql(const SubjectKey& key) const {
    return QStringLiteral(
               "SELECT a.ident,a.rule_year,e.short_name,d.dep_name ,a.program_id ,b.program_name "
               ",a.subject_sysno ,c.subject_name ,must_sele , "
               "a.use_dep_id,a.use_depyr_code,a.ident as d_ident FROM "
               "[TAVO_DBASE].[dbo].[rule_program_subject_use] as a join "
               "tavo_dbase..rule_program_basic as b on a.program_id=b.program_id join "
               "tavo_dbase..rule_subject as c on a.subject_sysno=c.subject_sysno join "
               "academic..tbZT_DEPYEAR as d on a.use_depyr_code=d.depyr_code join "
               "tavo_dbase..SUB_CLASS as e on a.use_dep_id=e.CLASS_ID where a.rule_year='") %
           q(key.rule_year) % QStringLiteral("' and a.college_id='") % q(key.dep_id) %
           QStringLiteral("' and a.college_depyr_code='") % q(key.depyr_code) %
           QStringLiteral("' and a.program_id='") % q(key.program_id) %
           QStringLiteral("' and a.subject_sysno='") % q(key.subject_sysno) %
           QStringLiteral("' order by a.program_id,a.use_dep_id,a.use_depyr_code");
}

QString SubjectDetailPage::readSubjectUse() {
    e_subj_use->clear();
    // Joins the dep_name and short_name of the rows in q_tmp1 into the text for e_subj_use.
    return unitsql::slashed(dm.q_tmp1, QStringLiteral("dep_name"), QStringLiteral("short_name"));
}

QString SubjectDetailPage::describe_subject_groups(const SubjectKey& key) {
    e_subj_grp->clear();
    dm.runQuery(dm.q_tmp1, subjectGroupsSql(key));
    return readSubjectGroups();
}

QString SubjectDetailPage::subjectGroupsSql(const SubjectKey& key) const {
    return unitsql::subjectGroups(key);
}

QString SubjectDetailPage::readSubjectGroups() {
    e_subj_grp->clear();
    return unitsql::slashed(dm.q_tmp1, QStringLiteral("subject_group_name"));
}

// An empty code returns empty without a query. Otherwise the result is the first row's department
// name, trimmed, followed by its degree name, for the session's year. No row also returns empty.
QString SubjectDetailPage::get_depyr_full_name(const QString& depyrCode) {
    if (depyrCode.isEmpty())
        return {};
    dm.runQuery(dm.q_tmp,
                QStringLiteral("select a.year, b.dep_name as degree_name , b.depyr_code as "
                               "depyr_code1 , a.dep_name as department_name, a.depyr_code as "
                               "depyr_code2, a.d_type from ACADEMIC..tbZT_DEPYEAR a (nolock) join "
                               "ACADEMIC..tbZT_DEPYEAR b (nolock) on (a.depyr_id=b.parent) where "
                               "b.d_type='B' and a.year='") %
                    q(session.cur_rule_year) % QStringLiteral("' and b.depyr_code='") %
                    q(depyrCode) % QStringLiteral("' order by a.year"));
    if (dm.q_tmp.recordCount() == 0)
        return {};
    dm.q_tmp.first();
    return trim_spaces(dm.q_tmp.fieldText(QStringLiteral("department_name"))) %
           dm.q_tmp.fieldText(QStringLiteral("degree_name"));
}

// An empty selector stops after clearing the grid and the panel, so no query runs.
void SubjectDetailPage::cmb_program_idChange() {
    adg_bs_det->clearCells();
    panel->clearStep();
    p_det->show();

    const QString selector = cmb_program_id->currentText();
    if (selector.isEmpty()) {
        prompt().message(QStringLiteral("請點選『學程分類』!!"));
        return;
    }
    const QString programId = selector.left(selector.indexOf(QLatin1Char(':')));
    // Three requests to a server: the program's type with its subjects, the
    // subjects' describers with the newest row's ident, and that row with its
    // own describers.
    dm.runQueries(
        {{&dm.q_tmp,
          QStringLiteral("SELECT * FROM TAVO_DBASE..rule_program_basic WHERE program_id ='") %
              q(programId) % QStringLiteral("'"),
          [this] {
              // A program id missing from rule_program_basic counts as type "0", so neither
              // foundation branch below applies.
              if (dm.q_tmp.recordCount() == 0) {
                  cur_program_type = QStringLiteral("0");
              } else {
                  dm.q_tmp.first();
                  cur_program_type = dm.q_tmp.fieldText(QStringLiteral("program_type_id"));
              }
          }},
         {&dm.q_bs_det, detailSql(false, programId), {}}});
    // The newest-ident query rides in the grid's batch only when the program has rows.
    const bool hasRows = dm.q_bs_det.recordCount() > 0;
    fillGrid(hasRows ? QList<TDM::Query>{{&dm.q_abs_det, lastRelationSql(programId), {}}}
                     : QList<TDM::Query>{});
    const bool college = session.cur_unit_kind == QStringLiteral("院");
    // The category list is refilled below, after the row is shown: the row's
    // category is chosen again from the new list.
    QString category;
    if (hasRows) {
        p_btn_det->show();
        dm.q_abs_det.first();
        // load_subject_row replaces q_abs_det with the detail row, so the reads of subject_eptype
        // and unit_level that follow come from that row. recordCount is 0 when it was not found.
        load_subject_row(dm.q_abs_det.fieldText(QStringLiteral("str_ident")));
        if (dm.q_abs_det.recordCount() > 0)
            category = dm.q_abs_det.fieldText(QStringLiteral("subject_eptype"));
        if (dm.q_abs_det.recordCount() > 0)
            panel->sameUnit =
                dm.q_abs_det.fieldText(QStringLiteral("unit_level")) == session.cur_unit_kind
                    ? QStringLiteral("true")
                    : QStringLiteral("false");
        // found is set true here even when load_subject_row found no row.
        panel->found = QStringLiteral("true");
    } else {
        // Leaves the header and one empty row. sameUnit changes only for a foundation program;
        // otherwise it keeps its earlier value.
        adg_bs_det->setRowCount(2);
        prompt().message(QStringLiteral("目前『") % selector % QStringLiteral("』無科目資料!!"));
        panel->found = QStringLiteral("false");
        if (cur_program_type == QLatin1String("1"))
            panel->sameUnit = college ? QStringLiteral("true") : QStringLiteral("false");
    }

    btn_subject_use->hide();
    btn_subject_grp->hide();
    emit programShown(programId);

    // A non-admin loses the button panel when plan_control is "OFF".
    if (session.user_is_admin == QLatin1String("false") &&
        session.plan_control == QLatin1String("OFF"))
        p_btn_det->hide();

    const bool foundation = cur_program_type == QLatin1String("1");
    // In this branch the category box is refilled from the programs of TH__ for the session's
    // year, and then the row's category is selected again. If the category is missing from the new
    // list, nothing is selected.
    if (college && session.cur_dep_id == QLatin1String("CE__") &&
        panel->sameUnit == QLatin1String("true")) {
        panel_subj_eptype->show();
        e_subject_eptype->show();
        lab_subject_eptype->show();
        panel_subj_grp->hide();
        e_subj_grp->hide();
        btn_subject_grp->hide();
        lab_subject_group_id->hide();
        panel_subj_use->setVisible(foundation);
        e_subject_eptype->clear();
        dm.runQuery(dm.q_tmp,
                    QStringLiteral("SELECT program_name FROM TAVO_DBASE..rule_program_basic where "
                                   "dep_id='TH__' and rule_year='") %
                        q(session.cur_rule_year) % QStringLiteral("'"));
        for (dm.q_tmp.first(); !dm.q_tmp.eof(); dm.q_tmp.next())
            e_subject_eptype->addItem(dm.q_tmp.fieldText(QStringLiteral("program_name")));
        selectExactly(e_subject_eptype, category);
    } else {
        e_subj_grp->show();
        lab_subject_group_id->show();
        // Foundation programs hide the group fields. Only a college viewing a foundation program
        // sees the use fields.
        const bool use = college && foundation;
        panel_subj_use->setVisible(use);
        e_subj_use->setVisible(use);
        lab_subj_use->setVisible(use);
        e_subj_grp->setVisible(!foundation);
        lab_subject_group_id->setVisible(!foundation);
        panel_subj_grp->setVisible(!foundation);
        panel_subj_eptype->hide();
        e_subject_eptype->hide();
        lab_subject_eptype->hide();
    }
}

// Shows the row whose relation ident is in column 14 of the clicked row.
void SubjectDetailPage::adg_bs_detClickCell(int row, int /*column*/) {
    if (panel->refusesRowClick(row))
        return;
    load_subject_row(adg_bs_det->cell(14, row));
    Dataset& shown = dm.q_abs_det;
    if (shown.recordCount() == 0) {
        panel->found = QStringLiteral("false");
        return;
    }
    // For an admin, sameUnit stays as load_subject_row left it.
    if (session.user_is_admin == QLatin1String("true")) {
        panel->found = QStringLiteral("true");
        return;
    }
    const QString unitLevel = shown.fieldText(QStringLiteral("unit_level"));
    if (unitLevel == session.cur_unit_kind) {
        panel->sameUnit = QStringLiteral("true");
        panel->found = QStringLiteral("true");
    } else {
        prompt().message(QStringLiteral("此筆資料只有『") % unitLevel %
                         QStringLiteral("』才有權限修改、刪除!!"));
        panel->sameUnit = QStringLiteral("false");
    }
}

} // namespace kegui

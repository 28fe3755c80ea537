/*
 * Plans a batch of reports, then makes them one per call. plan() resets the lists, gathers the
 * units in scope, narrows a College batch to one college, and turns each unit into items: a failed
 * entry when describe() finds no chain, otherwise one detail per program and one summary.
 * makeNext() works through m_items in order, using m_next as the cursor, and writeIndex() lists
 * only the items that were made. Every query runs on the shared dm.q_tmp, so each query replaces
 * the rows of the one before; everything needed from a result must be read before the next
 * runQuery.
 */
#include "batchprint.h"

#include "data/dberror.h"
#include "data/dm.h"
#include "data/tablefile.h"
#include "data/unitstatements.h"
#include "widgets/reportpainter.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <exception>

namespace kegui {
namespace {

// A piece of a file name: what the database holds may not steer the path,
// so anything but letters, digits, "_" and "-" becomes "_".
QString namePiece(const QString& text) {
    // With Unicode properties \w also matches CJK letters, so Chinese names stay readable; for
    // example "A 1/2" becomes "A_1_2".
    static const QRegularExpression other(QStringLiteral("[^\\w-]"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QString piece = text.trimmed();
    piece.replace(other, QStringLiteral("_"));
    // A name that is empty or only blanks still gives a non-empty piece, so no file name gets an
    // empty part.
    return piece.isEmpty() ? QStringLiteral("_") : piece;
}

// A memo as its editor gives it back: line feeds only.
QString editorText(QString text) {
    // The CR LF pairs must go first; otherwise each pair would turn into two line feeds. For
    // example "a\r\nb\rc" becomes "a\nb\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

BatchPrint::BatchPrint(TDM& dm, BatchRequest request)
    : dm(dm)
    , m_request(std::move(request))
    , m_maker(dm) {}

QList<BatchPrint::Unit> BatchPrint::unitsInScope() {
    struct Node {
        qlonglong parent;
        QString type;
        QString depyrCode;
        QString depCode;
    };
    // The whole year's master table, for the college above each unit: the
    // tree of someone who sees only some units may not list their college.
    QHash<qlonglong, Node> nodes;
    // nodes is filled only for College scope. For Unit and Year scope the upward walk below finds
    // nothing, so the college codes stay empty.
    Dataset& rows = dm.q_tmp;
    if (m_request.scope == BatchScope::College) {
        dm.runQuery(rows, unitsql::yearMasterTable(m_request.year));
        for (rows.first(); !rows.eof(); rows.next())
            nodes.insert(rows.fieldInt(QStringLiteral("depyr_id")),
                         {rows.fieldInt(QStringLiteral("parent")),
                          rows.fieldText(QStringLiteral("d_type")),
                          rows.fieldText(QStringLiteral("depyr_code")),
                          rows.fieldText(QStringLiteral("dep_code"))});
    }
    // This replaces the master table's rows, which is why they were copied into nodes first.
    dm.runQuery(rows,
                unitsql::yearUnits(m_request.year, m_request.userIsAdmin, m_request.userIdent));
    // The first pass collects every parent id, so the second pass can tell whether a unit has
    // children.
    QSet<qlonglong> parents;
    for (rows.first(); !rows.eof(); rows.next())
        parents.insert(rows.fieldInt(QStringLiteral("parent")));
    QList<Unit> units;
    for (rows.first(); !rows.eof(); rows.next()) {
        // A unit one may pick in the tree: a childless class opened for rules.
        const qlonglong id = rows.fieldInt(QStringLiteral("depyr_id1"));
        if (!unitsql::selectableUnit(rows.fieldText(QStringLiteral("d_type")),
                                     rows.fieldText(QStringLiteral("aa_flag")),
                                     parents.contains(id)))
            continue;
        Unit unit{rows.fieldText(QStringLiteral("depyr_code")),
                  rows.fieldText(QStringLiteral("dep_code")),
                  rows.fieldText(QStringLiteral("dep_name1")),
                  rows.fieldText(QStringLiteral("s1_class")),
                  {},
                  {}};
        // The nearest college above it.
        QSet<qlonglong> seen{id};
        // The walk follows parent links through nodes and stops at the first "C" node. It also
        // stops at a node it has already seen, so a loop in the links cannot make it run forever.
        for (auto up = nodes.constFind(rows.fieldInt(QStringLiteral("parent")));
             up != nodes.cend() && !seen.contains(up.key()); up = nodes.constFind(up->parent)) {
            seen.insert(up.key());
            if (up->type == QLatin1String("C")) {
                unit.collegeDepyrCode = up->depyrCode;
                unit.collegeCode = up->depCode;
                break;
            }
        }
        // Year keeps every selectable unit. Unit keeps only the one whose depyrCode matches
        // exactly, case included. College keeps them all here, and plan() narrows them later.
        if (m_request.scope != BatchScope::Unit || unit.depyrCode == m_request.depyrCode)
            units << unit;
    }
    return units;
}

bool BatchPrint::describe(const Unit& unit, ReportUnit& out) {
    Dataset& chain = dm.q_tmp;
    // A unit without a chain row gets false, and plan() lists it as failed.
    dm.runQuery(chain, unitsql::unitChain(m_request.year, unit.depyrCode));
    if (chain.recordCount() == 0)
        return false;
    chain.first();
    // These chain fields must be read before the next query, because rule is the same q_tmp
    // dataset.
    const QString departmentType = chain.fieldText(QStringLiteral("department_d_type"));
    const QString classType = chain.fieldText(QStringLiteral("class_d_type"));
    out.rule_year = m_request.year;
    out.dep_id = unit.depCode;
    out.depyr_code = unit.depyrCode;
    out.s1_class = unit.s1Class;
    out.unit_kind = unitsql::unitKind(departmentType, classType);
    out.names = {chain.fieldText(QStringLiteral("college_name")),
                 chain.fieldText(QStringLiteral("department_name")), unit.name, classType};

    // The rule definition as its page shows it after the fetch.
    Dataset& rule = dm.q_tmp;
    dm.runQuery(rule, unitsql::ruleDefinition(m_request.year, unit.depCode, unit.depyrCode));
    // When no rule is stored, graduate credit comes from the general setting, both credit counts
    // are "0" and the memos are empty.
    if (rule.recordCount() == 0) {
        dm.runQuery(rule, unitsql::graduateCreditSetting());
        out.basics = {unitsql::graduateCreditFrom(rule), QStringLiteral("0"), QStringLiteral("0"),
                      QString(), QString()};
        return true;
    }
    rule.first();
    out.basics = {rule.fieldText(QStringLiteral("graduate_credit")),
                  rule.fieldText(QStringLiteral("bs_must_credit")),
                  rule.fieldText(QStringLiteral("bs_general_credit")),
                  editorText(rule.fieldText(QStringLiteral("rule_memo"))),
                  editorText(rule.fieldText(QStringLiteral("rule_engmemo")))};
    return true;
}

void BatchPrint::plan() {
    m_items.clear();
    m_names.clear();
    m_next = 0;
    QList<Unit> units = unitsInScope();
    // The college comes from collegeCode if it is set, otherwise from the college above the shown
    // unit. If neither is found, outside() holds for every unit and the batch is left with only
    // what it already had: nothing.
    if (m_request.scope == BatchScope::College) {
        QString college = m_request.collegeCode;
        for (const Unit& unit : units)
            if (college.isEmpty() && unit.depyrCode == m_request.depyrCode)
                college = unit.collegeDepyrCode;
        // A unit stays if its college matches either the year unit code or the unit code, ignoring
        // case.
        const auto outside = [&college](const Unit& unit) {
            return college.isEmpty() ||
                   (unit.collegeDepyrCode.compare(college, Qt::CaseInsensitive) != 0 &&
                    unit.collegeCode.compare(college, Qt::CaseInsensitive) != 0);
        };
        units.erase(std::remove_if(units.begin(), units.end(), outside), units.end());
    }
    for (const Unit& unit : units) {
        ReportUnit context;
        if (!describe(unit, context)) {
            // A failed item has no file name, and makeNext() skips it because its failure text is
            // set.
            BatchItem failed;
            failed.unit.rule_year = m_request.year;
            failed.unit.depyr_code = unit.depyrCode;
            failed.unitName = unit.name;
            failed.failure = QStringLiteral("查無學制，請洽課務組");
            m_items << failed;
            continue;
        }
        addReports(unit, context);
    }
}

void BatchPrint::addReports(const Unit& unit, const ReportUnit& context) {
    BatchItem item;
    item.unit = context;
    // The class with its department, as the summary's title names it.
    const QString department = context.names.department.trimmed();
    // For example, department "資工系" and class "一年甲班" give "資工系一年甲班". A name that already contains
    // the department is kept as it is. An empty department is contained in any name, so the name
    // is kept then too.
    item.unitName = unit.name.contains(department) ? unit.name : department + unit.name;
    if (m_request.details) {
        Dataset& programs = dm.q_tmp;
        dm.runQuery(programs,
                    unitsql::programList(context.rule_year, context.dep_id, context.depyr_code));
        // The same item is reused, so each program overwrites the previous program's fields before
        // it is appended.
        for (programs.first(); !programs.eof(); programs.next()) {
            item.programId = programs.fieldText(QStringLiteral("program_id"));
            item.programName = programs.fieldText(QStringLiteral("program_name"));
            item.file = fileName(context, item.programId);
            m_items << item;
        }
    }
    if (m_request.summaries) {
        // A cleared programId is what makeNext() reads as a summary.
        item.programId.clear();
        item.programName.clear();
        item.file = fileName(context, QStringLiteral("summary"));
        m_items << item;
    }
}

QString BatchPrint::fileName(const ReportUnit& unit, const QString& last) {
    const QString stem = namePiece(unit.rule_year) + QLatin1Char('_') + namePiece(unit.depyr_code) +
                         QLatin1Char('_') + namePiece(last);
    QString name = stem + QStringLiteral(".pdf");
    // Names are reserved in plan order and compared without case. Two ids that become the same
    // piece, such as "P/1" and "P 1" (both "P_1"), give "…_P_1.pdf" and then "…_P_1-2.pdf".
    for (int n = 2; m_names.contains(name, Qt::CaseInsensitive); ++n)
        name = stem + QStringLiteral("-%1.pdf").arg(n);
    m_names << name;
    return name;
}

void BatchPrint::makeNext() {
    if (finished())
        return;
    // m_next moves on before the work, so an item that fails or throws does not stop the batch
    // from advancing.
    BatchItem& item = m_items[m_next++];
    if (!item.failure.isEmpty())
        return;
    // A report that fails is listed with its reason; the batch goes on.
    try {
        report::Document document;
        if (item.programId.isEmpty()) {
            document = m_maker.summary(item.unit);
        } else {
            m_maker.detailDate();
            document =
                m_maker.detail(item.unit, item.programId + QLatin1Char(':') + item.programName);
        }
        const QString path = QDir(m_request.folder).filePath(item.file);
        if (!report::writePdf(document, path)) {
            item.failure = QStringLiteral("無法寫入檔案：") + path;
            return;
        }
        // Pages and made are set only after the file is written, so a failed item keeps pages 0
        // and made false.
        item.pages = int(document.pages.size());
        item.made = true;
    } catch (const DbError& error) {
        item.failure = error.message();
    } catch (const std::exception& error) {
        item.failure = QString::fromLocal8Bit(error.what());
    }
}

int BatchPrint::madeCount() const {
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [](const BatchItem& item) { return item.made; }));
}

// This covers both units that failed in plan() and reports that failed in makeNext().
QList<BatchItem> BatchPrint::failures() const {
    QList<BatchItem> failed;
    for (const BatchItem& item : m_items)
        if (!item.failure.isEmpty())
            failed << item;
    return failed;
}

QString BatchPrint::writeIndex() const {
    ExportTable index;
    for (const QString& caption :
         {QStringLiteral("單位代碼"), QStringLiteral("單位"), QStringLiteral("學程代碼"),
          QStringLiteral("學程"), QStringLiteral("檔案"), QStringLiteral("頁數")})
        index.columns.append({caption, 0});
    // Summary rows have an empty program code and the label 學程總表 in the program column.
    for (const BatchItem& item : m_items) {
        if (!item.made)
            continue;
        index.rows.append({item.unit.depyr_code, item.unitName, item.programId,
                           item.programId.isEmpty() ? QStringLiteral("學程總表") : item.programName,
                           item.file, qlonglong(item.pages)});
    }
    return writeCsv({index}, QDir(m_request.folder).filePath(indexName()));
}

} // namespace kegui

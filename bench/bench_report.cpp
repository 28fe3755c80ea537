// The reports to PDF on benchmark-scale data (--scale 1). The detail sheet
// of a program of 200 subjects: from its statements to the file, the report
// engine alone on rows already read (the pair to the goal), and the painting
// alone, against painting the same table straight onto a QPdfWriter; and a
// whole year's detail sheets of every unit through the batch print, with the
// time, the peak memory and the resident memory along the way.
#include "benchsupport.h"
#include "data/dm.h"
#include "data/embeddedbackend.h"
#include "data/embeddeddb.h"
#include "data/embeddedsqlite.h"
#include "data/tsql/bridge.h"
#include "reports/batchprint.h"
#include "widgets/reportpainter.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <sys/resource.h>

using namespace kegui;

namespace {

constexpr int subjects = 200;

// The resident memory now, in KiB (Linux).
long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Scale {
    QTemporaryDir dir;
    QString path;
    QString year;
    std::unique_ptr<TDM> dm;
    // The program made 200 subjects long, with its unit.
    BatchItem program;
    QString failure;

    Scale() {
        path = dir.filePath(QStringLiteral("db"));
        embedded::CreateOptions options;
        options.content = embedded::Content::Scale;
        options.scale = 1;
        options.password = embedded::generatePassword();
        embedded::createDatabase(path, options);

        embedded::SqliteHandle direct = embedded::openDataConnection(path);
        tsql::Bridge bridge(direct.get());
        const ResultSet first = bridge.run(QStringLiteral(
            "select top 1 rule_year, dep_id, depyr_code, program_id from "
            "tavo_dbase..rule_program_basic order by rule_year desc, depyr_code, program_id"));
        if (first.rows.isEmpty()) {
            failure = QStringLiteral("no program in the scale database");
            return;
        }
        const QVariantList row = first.rows.first();
        year = row[0].toString();
        const QString depyr = row[2].toString();
        // Other subjects of the year join the program up to 200.
        const QByteArray fill =
            QStringLiteral(
                "INSERT INTO tavo_dbase.rule_program_relation (rule_year, dep_id, depyr_code, "
                "program_id, subject_sysno, subject_level, subject_seme, subject_must_sele, "
                "subject_note, subject_seq, subject_agree_count) SELECT %1, '%2', '%3', %4, "
                "subject_sysno, '2', '1', '選', '', 1000 + subject_sysno % 100000, 1 FROM "
                "tavo_dbase.rule_subject WHERE rule_year = %1 AND subject_sysno NOT IN (SELECT "
                "subject_sysno FROM tavo_dbase.rule_program_relation WHERE program_id = %4) "
                "LIMIT %5 - (SELECT count(*) FROM tavo_dbase.rule_program_relation WHERE "
                "program_id = %4 AND depyr_code = '%3')")
                .arg(year, row[1].toString(), depyr, row[3].toString())
                .arg(subjects)
                .toUtf8();
        embedded::exec(direct.get(), fill.constData());

        auto backend = std::make_unique<EmbeddedBackend>(path);
        backend->openLocal();
        dm = std::make_unique<TDM>(std::move(backend));
        BatchRequest request;
        request.year = year;
        request.scope = BatchScope::Unit;
        request.depyrCode = depyr;
        request.userIsAdmin = QStringLiteral("true");
        request.summaries = false;
        request.folder = dir.filePath(QStringLiteral("unit"));
        BatchPrint batch(*dm, request);
        batch.plan();
        for (const BatchItem& item : batch.items())
            if (item.programId == row[3].toString())
                program = item;
        if (program.programId.isEmpty())
            failure = QStringLiteral("the program is not among the unit's reports");
    }

    QString choice() const { return program.programId + QLatin1Char(':') + program.programName; }
};

bench::MadeOnFirstUse<Scale> made;

Scale& scale() {
    return made.get();
}

bool ready(benchmark::State& state) {
    return made.ready(state);
}

QString pdfPath() {
    return scale().dir.filePath(QStringLiteral("sheet.pdf"));
}

// The texts of the detail sheet's rows: nine cells a row, the prerequisite
// and group texts as the row hook gives them.
struct SheetRows {
    QHash<QString, QString> prerequisites;
    QHash<QString, QString> groups;
    QList<QStringList> cells;
};

QString subjectOf(const SubjectKey& key) {
    return key.depyr_code + QLatin1Char('/') + key.program_id + QLatin1Char('/') +
           key.subject_sysno;
}

// Reads the sheet once through the reports' statements.
SheetRows readSheet(TDM& dm, const Scale& s) {
    SheetRows sheet;
    ReportMaker maker(dm);
    const auto prerequisites = maker.describePrerequisites;
    const auto groups = maker.describeGroups;
    maker.describePrerequisites = [&](const SubjectKey& key) {
        return sheet.prerequisites[subjectOf(key)] = prerequisites(key);
    };
    maker.describeGroups = [&](const SubjectKey& key) {
        return sheet.groups[subjectOf(key)] = groups(key);
    };
    maker.detailDate();
    maker.detail(s.program.unit, s.choice());
    Dataset& rows = dm.q_det_prt;
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString subject = subjectOf(SubjectKey::at(rows));
        QStringList cells;
        for (const char* column : {"subject_name", "subject_must_sele", "subject_credit",
                                   "subject_level", "subject_seme"})
            cells << rows.fieldText(QString::fromLatin1(column));
        cells << sheet.prerequisites.value(subject) << sheet.groups.value(subject)
              << rows.fieldText(QStringLiteral("subject_id"))
              << rows.fieldText(QStringLiteral("subject_note"));
        sheet.cells << cells;
    }
    return sheet;
}

// The detail sheet from its statements to the PDF file: the detail
// statement, the row hook's two statements a row in both layout passes, the
// layout and the painting.
void BM_DetailSheetToPdf(benchmark::State& state) {
    if (!ready(state))
        return;
    Scale& s = scale();
    ReportMaker maker(*s.dm);
    qsizetype pages = 0;
    // The resident memory after the first sheet: the same sheet again and
    // again must not add to it.
    long afterFirst = 0;
    for (auto _ : state) {
        s.dm->clearStatementLog();
        maker.detailDate();
        const report::Document document = maker.detail(s.program.unit, s.choice());
        report::writePdf(document, pdfPath());
        pages = document.pages.size();
        if (afterFirst == 0)
            afterFirst = residentKiB();
    }
    state.counters["pages"] = double(pages);
    state.counters["rows"] = double(s.dm->q_det_prt.recordCount());
    state.counters["statements"] = double(s.dm->statementLog().size());
    state.counters["rss_growth_KiB"] = double(residentKiB() - afterFirst);
}

// The report engine alone: the rows and the row hook's texts already read,
// laid out in two passes and painted to the PDF file.
void BM_DetailSheetEngineToPdf(benchmark::State& state) {
    if (!ready(state))
        return;
    Scale& s = scale();
    const SheetRows sheet = readSheet(*s.dm, s);
    ReportMaker maker(*s.dm);
    maker.detailDate();
    maker.detail(s.program.unit, s.choice());
    maker.describePrerequisites = [&](const SubjectKey& key) {
        return sheet.prerequisites.value(subjectOf(key));
    };
    maker.describeGroups = [&](const SubjectKey& key) {
        return sheet.groups.value(subjectOf(key));
    };
    Dataset& rows = s.dm->q_det_prt;
    qsizetype pages = 0;
    for (auto _ : state) {
        rows.setAfterScroll([&] {
            const SubjectKey key = SubjectKey::at(rows);
            maker.frxReport1.Memo13 = maker.describePrerequisites(key);
            maker.frxReport1.Memo25 = maker.describeGroups(key);
        });
        const report::Document document = maker.frxReport1.prepare(rows);
        rows.setAfterScroll({});
        report::writePdf(document, pdfPath());
        pages = document.pages.size();
    }
    state.counters["pages"] = double(pages);
}

// The same laid-out sheet, painted to the PDF file only.
void BM_DetailSheetPaintOnly(benchmark::State& state) {
    if (!ready(state))
        return;
    Scale& s = scale();
    ReportMaker maker(*s.dm);
    maker.detailDate();
    const report::Document document = maker.detail(s.program.unit, s.choice());
    for (auto _ : state)
        report::writePdf(document, pdfPath());
    state.counters["pages"] = double(document.pages.size());
}

// The same table painted straight onto a QPdfWriter: nine framed columns of
// the sheet's widths on A4 pages, each row as tall as its tallest cell, the
// same texts: what a hand-written printout would cost.
void BM_SameTableStraightToPdf(benchmark::State& state) {
    if (!ready(state))
        return;
    Scale& s = scale();
    const SheetRows sheet = readSheet(*s.dm, s);
    const QFont font = report::makeFont(report::ming());
    const double widths[] = {51.8, 12, 8.5, 8, 8, 25, 23, 17, 31};
    int pages = 0;
    for (auto _ : state) {
        QPdfWriter writer(pdfPath());
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
        QPainter painter(&writer);
        const double mm = writer.resolution() / 25.4;
        painter.setFont(font);
        double y = 10;
        pages = 1;
        for (const QStringList& cells : sheet.cells) {
            double height = 5;
            for (int c = 0; c < 9; ++c)
                height = std::max(height, painter.boundingRect(QRectF(0, 0, widths[c] * mm, 0),
                                                               Qt::TextWordWrap, cells[c])
                                                      .height() /
                                                  mm +
                                              1);
            if (y + height > 277) {
                writer.newPage();
                ++pages;
                y = 10;
            }
            double x = 20;
            for (int c = 0; c < 9; ++c) {
                const QRectF cell(x * mm, y * mm, widths[c] * mm, height * mm);
                painter.drawRect(cell);
                painter.drawText(cell.adjusted(mm / 2, mm / 2, -mm / 2, -mm / 2),
                                 Qt::TextWordWrap | Qt::AlignVCenter, cells[c]);
                x += widths[c];
            }
            y += height;
        }
    }
    state.counters["pages"] = double(pages);
}

// Every detail sheet of every unit of the year, as the batch print makes
// them, one run: the resident memory after a tenth, half and all of the
// reports, and the peak.
void BM_YearOfDetailSheets(benchmark::State& state) {
    if (!ready(state))
        return;
    Scale& s = scale();
    for (auto _ : state) {
        BatchRequest request;
        request.year = s.year;
        request.scope = BatchScope::Year;
        request.userIsAdmin = QStringLiteral("true");
        request.summaries = false;
        request.folder = s.dir.filePath(QStringLiteral("year"));
        QDir().mkpath(request.folder);
        BatchPrint batch(*s.dm, request);
        batch.plan();
        const qsizetype total = batch.items().size();
        long atTenth = 0;
        long atHalf = 0;
        while (!batch.finished()) {
            batch.makeNext();
            s.dm->clearStatementLog();
            if (batch.next() == total / 10)
                atTenth = residentKiB();
            if (batch.next() == total / 2)
                atHalf = residentKiB();
        }
        batch.writeIndex();
        state.counters["reports"] = double(total);
        state.counters["made"] = double(batch.madeCount());
        state.counters["rss_tenth_KiB"] = double(atTenth);
        state.counters["rss_half_KiB"] = double(atHalf);
        state.counters["rss_end_KiB"] = double(residentKiB());
        state.counters["peak_KiB"] = double(peakKiB());
    }
}

} // namespace

BENCHMARK(BM_DetailSheetToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailSheetEngineToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailSheetPaintOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameTableStraightToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearOfDetailSheets)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    return bench::runInApplication(argc, argv, [] {
        made.reset();
        return 0;
    });
}

// The reports to PDF on benchmark-scale data (--scale 1). The detail sheet
// of a program of 200 subjects through the report engine (its statements,
// layout and painting, and the painting alone) against painting the same
// table straight onto a QPdfWriter; and a whole year's detail sheets of
// every unit through the batch print, with the time, the peak memory and the
// growth of the resident memory from the first tenth of the reports on.
#include "app/application.h"
#include "data/dm.h"
#include "data/embeddedbackend.h"
#include "data/embeddeddb.h"
#include "data/embeddedsqlite.h"
#include "data/tsql/bridge.h"
#include "reports/batchprint.h"
#include "reports/reportpainter.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

std::unique_ptr<Scale> made;

Scale& scale() {
    if (!made)
        made = std::make_unique<Scale>();
    return *made;
}

bool ready(benchmark::State& state) {
    if (scale().failure.isEmpty())
        return true;
    state.SkipWithError(qPrintable(scale().failure));
    return false;
}

QString pdfPath() {
    return scale().dir.filePath(QStringLiteral("sheet.pdf"));
}

// The detail sheet from its statements to the PDF file.
void BM_DetailSheetToPdf(benchmark::State& state) {
    if (!ready(state))
        return;
    Scale& s = scale();
    ReportMaker maker(*s.dm);
    qsizetype pages = 0;
    for (auto _ : state) {
        s.dm->clearStatementLog();
        maker.detailDate();
        const report::Document document = maker.detail(s.program.unit, s.choice());
        report::writePdf(document, pdfPath());
        pages = document.pages.size();
    }
    state.counters["pages"] = double(pages);
    state.counters["rows"] = double(s.dm->q_det_prt.recordCount());
}

// The same sheet laid out once, painted to the PDF file.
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

// The rows of the detail statement painted straight as a table of nine
// framed columns on A4 pages: what a hand-written printout would cost.
void BM_SameTableStraightToPdf(benchmark::State& state) {
    if (!ready(state))
        return;
    Scale& s = scale();
    ReportMaker maker(*s.dm);
    maker.detailDate();
    maker.detail(s.program.unit, s.choice());
    QStringList lines;
    Dataset& rows = s.dm->q_det_prt;
    for (rows.first(); !rows.eof(); rows.next())
        for (const char* column :
             {"subject_name", "subject_must_sele", "subject_credit", "subject_level",
              "subject_seme", "subject_sysno", "subject_selmas_id", "subject_id", "subject_note"})
            lines << rows.fieldText(QString::fromLatin1(column));
    const QFont font = report::makeFont(report::ming());
    const double widths[] = {60, 12, 10, 10, 10, 25, 25, 20, 13};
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
        for (qsizetype i = 0; i < lines.size(); i += 9) {
            if (y + 10 > 277) {
                writer.newPage();
                ++pages;
                y = 10;
            }
            double x = 20;
            for (int c = 0; c < 9; ++c) {
                const QRectF cell(x * mm, y * mm, widths[c] * mm, 10 * mm);
                painter.drawRect(cell);
                painter.drawText(cell.adjusted(mm / 2, mm / 2, -mm / 2, -mm / 2), Qt::TextWordWrap,
                                 lines[i + c]);
                x += widths[c];
            }
            y += 10;
        }
    }
    state.counters["pages"] = double(pages);
}

// Every detail sheet of every unit of the year, as the batch print makes
// them, one run.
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
        long afterTenth = 0;
        while (!batch.finished()) {
            batch.makeNext();
            s.dm->clearStatementLog();
            if (batch.next() == total / 10)
                afterTenth = residentKiB();
        }
        batch.writeIndex();
        state.counters["reports"] = double(total);
        state.counters["made"] = double(batch.madeCount());
        state.counters["rss_growth_after_tenth_KiB"] = double(residentKiB() - afterTenth);
        state.counters["peak_KiB"] = double(peakKiB());
    }
}

} // namespace

BENCHMARK(BM_DetailSheetToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailSheetPaintOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameTableStraightToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearOfDetailSheets)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    made.reset();
    return 0;
}

// 整批列印 and kegui-report: every report of a scope into a folder, the same
// pages the single prints give, a cancel half-way that leaves only whole
// files, and a failing report listed while the others are made.
#include "login/contextpanel.h"
#include "login/tnodedata.h"
#include "reports/reportpage.h"
#include "reporttools.h"
#include "support/fixture.h"
#include "support/tablefiles.h"
#include "widgets/colorbutton.h"
#include "widgets/reportpainter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeWidget>

using namespace kegui;
using namespace kegui::report;
using namespace kegui::test;

namespace {

// The class each Client chooses on construction. Later checks look for it in index rows and in
// file names such as 115_MAT_115B0001_summary.pdf.
const QString mathUnit = QStringLiteral("MAT_115B0001");

// A client on the mathematics class's report tab; its previews are kept.
class Client {
public:
    // Used for the window, logins, unit choices, queued file-dialog answers, the prompt log and
    // SQL run on the test database.
    AppFixture fx;
    ReportPage* page = nullptr;
    // Each document the page hands to its preview hook, in arrival order. sameAsBatch writes the
    // last one out to compare it with a batch file.
    QList<Document> shown;

    // Logs in with the first account of `role` and chooses the mathematics
    // class.
    explicit Client(const QString& role = QStringLiteral("課務組")) {
        page = fx.window().reportPage;
        // Swaps the page's preview for a hook that appends each document to shown. Because the
        // lambda holds this, the Client has to stay where it was built.
        page->preview = [this](const Document& document) { shown << document; };
        // On failure QVERIFY records it and returns from the constructor, so no unit is chosen
        // after a failed login.
        QVERIFY(fx.login(AppFixture::accountWithRole(role).account));
        QVERIFY(fx.chooseUnit(mathUnit, QStringLiteral("115")));
    }

    // The units one may pick in the tree as it lists them now.
    QStringList treeUnits() {
        ContextPanel& panel = *fx.window().contextPanel;
        QStringList units;
        // QTreeWidgetItemIterator visits every item, expanded or not. An item is kept only when
        // nodeData resolves it and the node accepts being picked; whether the item has children is
        // passed to that check.
        for (QTreeWidgetItemIterator it(panel.tree); *it; ++it)
            if (const Tnodedata* node = panel.nodeData(*it);
                node && node->isSelectableUnit((*it)->childCount() > 0))
                units << node->depyr_code;
        return units;
    }

    // Picks the scope by combo index. The data rows and names below use 0 for the unit, 1 for the
    // college and 2 for the year. The folder is created first so the batch can write into it.
    void batch(int scope, const QString& folder) {
        QDir().mkpath(folder);
        page->cmb_batch_scope->setCurrentIndex(scope);
        // The answer is queued before the click because the whole batch, folder dialog included,
        // runs inside the click. Every test reads its results right after batch returns.
        fx.prompt().answerFileName(folder);
        click(page->btn_batch_prt);
    }
};

// QDir::Files skips directories, so a directory named like a PDF is not counted. Sorting by name
// lets results be compared with sorted expected lists.
QStringList pdfsIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

// The index's rows below its captions.
QList<QStringList> indexRows(const QString& folder) {
    // A missing index.csv yields no rows, so the callers' size checks fail instead of crashing
    // here.
    QFile file(QDir(folder).filePath(QStringLiteral("index.csv")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows = parseCsv(file.readAll());
    // The first row must be exactly the six captions. Below, column 0 is matched against unit
    // codes, 2 and 3 form the code:name combo text, 4 is the file name and 5 the page count.
    if (rows.isEmpty() ||
        rows.first() != QStringList{QStringLiteral("單位代碼"), QStringLiteral("單位"),
                                    QStringLiteral("學程代碼"), QStringLiteral("學程"),
                                    QStringLiteral("檔案"), QStringLiteral("頁數")}) {
        // qFail marks the test failed but cannot end the calling test from this helper. Returning
        // no rows lets the caller's checks run on and fail too.
        QTest::qFail("index.csv has other captions", __FILE__, __LINE__);
        return {};
    }
    // Only the data rows are returned, so rows.size() equals the number of reports listed.
    return rows.mid(1);
}

struct Run {
    // Stays -1 on a timeout or a crash, so no expected exit code of 0 to 3 can match by accident.
    int exitCode = -1;
    QString err;
};

// Runs the tool whose path the build defines as KEGUI_REPORT_TOOL and waits up to 300000 ms, five
// minutes. On a timeout it returns a default Run: exit code -1 and no error text.
Run keguiReport(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(KEGUI_REPORT_TOOL), args);
    if (!process.waitForFinished(300000))
        return {};
    // A crashed process counts as -1, whatever exitCode() would report for it.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class BatchPrintTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Every test writes into its own subfolder of one temporary directory. The directory lives as
    // long as the test object, so the files stay until every test has run.
    QString folder(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Batches the whole year (scope 2) into one folder. Then four units are printed one by one
    // from the report buttons, and each file must match its batch counterpart page for page.
    void wholeYearGivesTheSingleReportsPages() {
        Client client;
        const QString out = folder(QStringLiteral("year"));
        client.batch(2, out);
        QVERIFY2(client.fx.prompt().last().startsWith(QStringLiteral("整批列印完成，共 ")),
                 qPrintable(client.fx.prompt().last()));

        const QList<QStringList> rows = indexRows(out);
        // More than 20 rows rules out a year batch that stopped after a few units.
        QVERIFY(rows.size() > 20);
        // Exactly one PDF per index row, and every row's file name exists in the folder.
        QCOMPARE(pdfsIn(out).size(), rows.size());
        QVERIFY(client.fx.prompt().last().contains(QString::number(rows.size())));
        for (const QStringList& row : rows)
            QVERIFY2(QFile::exists(QDir(out).filePath(row[4])), qPrintable(row[4]));

        // The pages the report buttons give for the unit shown: a department's
        // class, a college's class, a group class and a degree program (IS).
        const QString single = folder(QStringLiteral("single"));
        QDir().mkpath(single);
        const QString path = single + QStringLiteral("/single.pdf");
        // Writes the newest previewed document to a reused single.pdf and compares its pdftotext
        // pages with the batch file's. It then checks the page count in that file's index row. A
        // failing check only leaves the lambda, and the loop goes on.
        const auto sameAsBatch = [&](const QString& file) {
            QVERIFY(writePdf(client.shown.last(), path));
            const QStringList batchPages = pdfPages(QDir(out).filePath(file));
            QVERIFY(!batchPages.isEmpty());
            QCOMPARE(batchPages, pdfPages(path));
            const auto row = std::find_if(rows.begin(), rows.end(),
                                          [&](const QStringList& r) { return r[4] == file; });
            QVERIFY2(row != rows.end(), qPrintable(file));
            QCOMPARE(row->at(5).toInt(), batchPages.size());
        };
        for (const QString& unit :
             {mathUnit, QStringLiteral("SE__115B0001"), QStringLiteral("FLL_115G0101"),
              QStringLiteral("MG__115B0002")}) {
            QVERIFY2(client.fx.chooseUnit(unit), qPrintable(unit));
            // Details come from this unit's index rows that have a program code. Each is rebuilt
            // as code:name, the form the chooser combo takes.
            QStringList details;
            for (const QStringList& row : rows)
                if (row[0] == unit && !row[2].isEmpty())
                    details << row[2] + QLatin1Char(':') + row[3];
            // Only the mathematics class must have a detail report. The other three units may have
            // only a summary.
            QVERIFY2(!details.isEmpty() || unit != mathUnit, qPrintable(unit));
            // Only the first two details of each unit are printed and compared.
            for (const QString& choice : details.mid(0, 2)) {
                client.page->cmb_bs_prt->setEditText(choice);
                click(client.page->ColorButton18);
                // Detail files are named year_unit_code.pdf. section() keeps the part before the
                // first colon, so a choice "1150000004:name" under MAT_115B0001 maps to
                // 115_MAT_115B0001_1150000004.pdf.
                sameAsBatch(QStringLiteral("115_%1_%2.pdf").arg(unit, choice.section(':', 0, 0)));
            }
            // Every unit one may pick gets its summary, named by year and unit.
            click(client.page->ColorButton19);
            // The summary button prints the unit currently chosen, so this compares with that
            // unit's summary file.
            sameAsBatch(QStringLiteral("115_%1_summary.pdf").arg(unit));
        }
    }

    // Each row gives the role to log in with, SQL run on SQLite before the batch, a scope index,
    // and the summaries expected. In the college row the deletion drops the college from the staff
    // member's tree, yet scope 1 must still yield the six units under it.
    void scopeIsTheUnitsOfTheTree_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("change"); // SQLite's own SQL run before
        QTest::addColumn<int>("scope");
        QTest::addColumn<QStringList>("units"); // empty: every unit of the tree
        const QString staff = QStringLiteral("課務系統使用人員");
        QTest::newRow("office, the year")
            << QStringLiteral("課務組") << QString() << 2 << QStringList();
        QTest::newRow("a unit's staff, the year") << staff << QString() << 2 << QStringList();
        // Their tree no longer lists the college: it is still found above.
        QTest::newRow("a unit's staff, the college")
            << staff << "DELETE FROM redere_ro.prog_member_depyr WHERE depyr_code = 'SE__115C0000'"
            << 1 << QStringList{QStringLiteral("CHE_115B0001"), QStringLiteral("CSI_115G0101"),
                                QStringLiteral("CSI_115G0102"), mathUnit,
                                QStringLiteral("PHY_115B0001"), QStringLiteral("SE__115B0001")};
    }
    void scopeIsTheUnitsOfTheTree() {
        QFETCH(QString, role);
        QFETCH(QString, change);
        QFETCH(int, scope);
        QFETCH(QStringList, units);
        // The change runs after login and unit choice, before the batch. treeUnits is read after
        // it, so an empty units list follows the tree as it is at that point.
        Client client(role);
        if (!change.isEmpty())
            client.fx.sqlite(change);
        if (units.isEmpty())
            units = client.treeUnits();
        QVERIFY(!units.isEmpty());
        const QString out = folder(QString::fromUtf8(QTest::currentDataTag()));
        // With details unchecked the batch makes only summaries, so the folder must hold exactly
        // one summary per expected unit.
        client.page->chk_batch_detail->setChecked(false);
        client.batch(scope, out);
        QStringList expected;
        for (const QString& unit : units)
            expected << QStringLiteral("115_%1_summary.pdf").arg(unit);
        // Sorted to match pdfsIn's name order.
        expected.sort();
        QCOMPARE(pdfsIn(out), expected);
    }

    // Cancels from inside the batchStepped signal once three reports are done. Exactly three whole
    // files and their index rows must remain.
    void cancelHalfWayLeavesOnlyWholeFiles() {
        Client client;
        const QString out = folder(QStringLiteral("cancelled"));
        int seen = 0;
        // seen keeps the latest total, to show the batch had more than three reports. The lambda
        // captures locals by reference, which is fine because batch returns before this function
        // does.
        connect(client.page, &ReportPage::batchStepped, client.page, [&](int done, int total) {
            seen = total;
            if (done != 3)
                return;
            auto* progress =
                client.page->findChild<QProgressDialog*>(QStringLiteral("batchProgress"));
            QVERIFY(progress);
            QVERIFY(progress->isVisible());
            // When the signal for step 3 arrives, the label may still read 2 done or already read
            // 3, so both are accepted.
            QVERIFY(progress->labelText().contains(QStringLiteral("已完成 3 / ")) ||
                    progress->labelText().contains(QStringLiteral("已完成 2 / ")));
            // The cancel button of a QProgressDialog is its push button, so the first one found is
            // clicked.
            progress->findChild<QPushButton*>()->click();
        });
        client.batch(2, out);
        QVERIFY(seen > 3);
        // The cancel message names the count done (3) and ends with the output folder.
        QCOMPARE(client.fx.prompt().last(),
                 QStringLiteral("整批列印已取消，已完成 3 份報表，存於：") + out);
        const QStringList pdfs = pdfsIn(out);
        QCOMPARE(pdfs.size(), 3);
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 4); // and index.csv, nothing half made
        // The index lists only the three finished reports.
        QCOMPARE(indexRows(out).size(), 3);
        for (const QString& pdf : pdfs)
            QVERIFY(!pdfPages(QDir(out).filePath(pdf)).isEmpty());
    }

    void aFailingReportIsListedAndTheOthersMade_data() {
        QTest::addColumn<int>("scope");
        QTest::addColumn<bool>("details");
        QTest::addColumn<QString>("trigger"); // SQLite's own SQL that makes a statement fail
        // The warning must show reason right after the failed report's name. It is either the
        // message the trigger raises, or the cannot-write prefix when the data row has no trigger.
        QTest::addColumn<QString>("reason");
        // The mathematics summary's lines are refused; the college's other
        // units get theirs.
        QTest::newRow("statement fails")
            << 1 << false
            << "CREATE TRIGGER tavo_dbase.refuse BEFORE INSERT ON rule_prt_tmp WHEN "
               "NEW.depyr_code = 'MAT_115B0001' BEGIN SELECT RAISE(ABORT, 'lines are frozen'); END"
            << "lines are frozen";
        // A folder where the summary's file would go.
        QTest::newRow("file cannot be written") << 0 << true << QString() << "無法寫入檔案：";
    }
    // The failing report is the mathematics summary in both rows. In the "statement fails" row a
    // trigger refuses its lines (scope 1, summaries only). In the "file cannot be written" row a
    // directory blocks its file path (scope 0, details on).
    void aFailingReportIsListedAndTheOthersMade() {
        QFETCH(int, scope);
        QFETCH(bool, details);
        QFETCH(QString, trigger);
        QFETCH(QString, reason);
        Client client;
        const QString out = folder(QString::fromUtf8(QTest::currentDataTag()));
        // An empty trigger means the write-failure case: a directory is made at the summary's file
        // path so that writing the file fails.
        if (trigger.isEmpty())
            QVERIFY(QDir().mkpath(out + QStringLiteral("/115_MAT_115B0001_summary.pdf")));
        else
            client.fx.sqlite(trigger);
        client.page->chk_batch_detail->setChecked(details);
        client.batch(scope, out);

        // Only the last prompt is checked. It must be a warning that names the failed report by
        // unit and report name, followed by its reason.
        const ScriptedPrompt::Shown last = client.fx.prompt().shown().last();
        QCOMPARE(last.kind, ScriptedPrompt::Kind::Warning);
        QVERIFY2(last.text.contains(
                     QStringLiteral("下列報表未能完成：\n\r數學系學士班 學程總表：") + reason),
                 qPrintable(last.text));
        const QList<QStringList> rows = indexRows(out);
        QVERIFY(rows.size() >= 3);
        // With scope 0 every row must belong to the mathematics class. No mathematics row may lack
        // a program code, since that would be the failed summary.
        for (const QStringList& row : rows) {
            if (scope == 0)
                QCOMPARE(row[0], mathUnit);
            // The failed report is not in the index, and no file of it is left.
            QVERIFY(row[0] != mathUnit || !row[2].isEmpty());
        }
        // The files left are only the listed PDFs plus index.csv. The blocking directory is not
        // counted because QDir::Files skips directories.
        QCOMPARE(pdfsIn(out).size(), rows.size());
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), rows.size() + 1);
        // The warning still opens with the completion count, which excludes the failed report.
        QVERIFY(
            last.text.startsWith(QStringLiteral("整批列印完成，共 %1 份報表").arg(rows.size())));
    }

    // Each click is preceded by clearing the prompt log, so texts() holds only that click's
    // messages.
    void refusesWithoutReportsOrFolder() {
        Client client;
        client.page->chk_batch_detail->setChecked(false);
        client.page->chk_batch_summary->setChecked(false);
        client.fx.prompt().clear();
        // With both report kinds unchecked, the click only shows the warning; no folder is asked
        // for.
        click(client.page->btn_batch_prt);
        QCOMPARE(client.fx.prompt().texts(), QStringList{QStringLiteral("請勾選要列印的報表!!")});

        client.page->chk_batch_summary->setChecked(true);
        client.fx.prompt().clear();
        // No folder answer is queued, so the dialog's title is the only prompt recorded and the
        // batch stops there.
        click(client.page->btn_batch_prt); // the folder dialog cancelled
        QCOMPARE(client.fx.prompt().texts(),
                 QStringList{QStringLiteral("整批列印：選擇存放資料夾")});
    }

    // Runs the command-line tool on the fixture's database directory. The runs cover a unit's
    // details, a college's summaries, a blocked file, and two runs that must exit with 1.
    void keguiReportMakesFilesAndSaysHowItWent() {
        AppFixture fx;
        const QString dir = fx.databaseDir();
        const QString details = folder(QStringLiteral("cli-details"));
        Run run = keguiReport({dir, QStringLiteral("--year"), QStringLiteral("115"),
                               QStringLiteral("--unit"), mathUnit, QStringLiteral("--detail"),
                               QStringLiteral("--out"), details});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.contains(QStringLiteral("reports made in")));
        const QList<QStringList> rows = indexRows(details);
        QVERIFY(rows.size() >= 3);
        QCOMPARE(pdfsIn(details).size(), rows.size());
        // --detail alone makes no summary for the unit.
        QVERIFY(!QFile::exists(details + QStringLiteral("/115_MAT_115B0001_summary.pdf")));

        // A college: the summaries of every unit under it, and none other.
        const QString college = folder(QStringLiteral("cli-college"));
        run = keguiReport({dir, QStringLiteral("--year"), QStringLiteral("115"),
                           QStringLiteral("--college"), QStringLiteral("SE__115C0000"),
                           QStringLiteral("--summary"), QStringLiteral("--out"), college});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(pdfsIn(college), (QStringList{QStringLiteral("115_CHE_115B0001_summary.pdf"),
                                               QStringLiteral("115_CSI_115G0101_summary.pdf"),
                                               QStringLiteral("115_CSI_115G0102_summary.pdf"),
                                               QStringLiteral("115_MAT_115B0001_summary.pdf"),
                                               QStringLiteral("115_PHY_115B0001_summary.pdf"),
                                               QStringLiteral("115_SE__115B0001_summary.pdf")}));

        // A report that cannot be written: the others are made, exit status 2.
        const QString blocked = folder(QStringLiteral("cli-blocked"));
        // A directory in place of the summary's file makes that write fail.
        QVERIFY(QDir().mkpath(blocked + QStringLiteral("/115_MAT_115B0001_summary.pdf")));
        run = keguiReport({dir, QStringLiteral("--year"), QStringLiteral("115"),
                           QStringLiteral("--unit"), mathUnit, QStringLiteral("--out"), blocked});
        // Exit status 2 marks a run where some reports failed. With neither --detail nor
        // --summary, and the summary blocked, it makes as many PDFs as the details-only run did.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QStringLiteral("failed: MAT_115B0001")));
        QCOMPARE(pdfsIn(blocked).size(), rows.size());

        // Nothing to run on.
        QCOMPARE(keguiReport({dir, QStringLiteral("--year"), QStringLiteral("115")}).exitCode, 1);
        // Exit status 1 is expected both for a run without --out and for a database directory that
        // does not exist.
        QCOMPARE(keguiReport({folder(QStringLiteral("no database")), QStringLiteral("--year"),
                              QStringLiteral("115"), QStringLiteral("--out"), blocked})
                     .exitCode,
                 1);
    }

    // Reads the tool's stderr until the fourth progress line, "[4/", appears. Then it sends
    // SIGTERM through QProcess::terminate. Whole files and a matching index must remain.
    void keguiReportStopsBetweenReportsOnSigterm() {
        AppFixture fx;
        const QString out = folder(QStringLiteral("cli-stopped"));
        QProcess process;
        process.setReadChannel(QProcess::StandardError);
        process.start(QStringLiteral(KEGUI_REPORT_TOOL),
                      {fx.databaseDir(), QStringLiteral("--year"), QStringLiteral("115"),
                       QStringLiteral("--out"), out});
        // Off a terminal each report gets its progress line.
        QByteArray err;
        // The loop also ends if no output arrives for a minute. The check below then fails and
        // shows the stderr gathered so far.
        while (!err.contains("[4/") && process.waitForReadyRead(60000))
            err += process.readAllStandardError();
        QVERIFY2(err.contains("[4/"), err.constData());
        process.terminate();
        QVERIFY(process.waitForFinished(60000));
        err += process.readAllStandardError();
        // Exit code 3 together with " (stopped)" marks a run ended by the signal.
        QCOMPARE(process.exitCode(), 3);
        QVERIFY2(err.contains(" (stopped)"), err.constData());

        const QList<QStringList> rows = indexRows(out);
        QVERIFY(rows.size() >= 3);
        // The final "N of N reports" line must not appear for the rows made, since the total was
        // larger.
        QVERIFY(!err.contains(QStringLiteral("%1 of %1 reports").arg(rows.size()).toUtf8()));
        QCOMPARE(pdfsIn(out).size(), rows.size());
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), rows.size() + 1);
        // Each file finished before the stop has the page count its index row records.
        for (const QStringList& row : rows)
            QCOMPARE(pdfPages(QDir(out).filePath(row[4])).size(), row[5].toInt());
    }
};

KEGUI_TEST_MAIN(BatchPrintTest)
#include "tst_batchprint.moc"

// The program detail sheet: the statement sent, the template's texts and
// positions, the group lines, the last-page signatures, and the PDF, HTML and
// RTF exports, on a copy of the demo database.
#include "reports/reportpage.h"
#include "reports/reporttools.h"
#include "support/fixture.h"
#include "widgets/colorbutton.h"
#include "widgets/reportexport.h"
#include "widgets/reportpreview.h"

#include <QComboBox>
#include <QDate>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using namespace kegui;
using namespace kegui::report;
using namespace kegui::test;

namespace {

// Text typed into the program chooser: the program id before the colon, its name after. print()
// sets it as the combo's edit text.
const QString pureMaths = QStringLiteral("1150000004:純粹數學專業選修學程");

// Builds the detail statement the button must send. arg fills %1 to %4 with year, department, unit
// and program, e.g. ("115", "MAT_", "MAT_115B0001", "1150000004") gives a.rule_year='115' …
// c.program_id='1150000004'.
QString detailSql(const QString& year, const QString& dep, const QString& depyr,
                  const QString& program) {
    // Tests compare this with the logged statement only after passing both through folded(), so
    // any layout differences folded() evens out do not matter.
    return QStringLiteral(
               "select a.rule_year,a.program_id,a.dep_id ,a.depyr_code,e.short_name, "
               "a.program_credit, b.general_id, b.program_type_id, b.program_name "
               ",b.program_engname, "
               "c.ident as rel_ident , c.subject_sysno, c.subject_level, c.subject_seme, case when "
               "k.must_sele='必' then k.must_sele else c.subject_must_sele end as "
               "subject_must_sele, c.subject_seq, c.subject_note, d.subject_id, "
               "d.subject_name+char(13)+char(10)+d.subject_engname as subject_name, "
               "d.subject_credit, d.dep_id as subj_dep, d.ident as subj_ident, "
               "b.program_must_sele, "
               "b.program_memo+char(13)+char(10)+char(13)+char(10)+b.program_engmemo as "
               "program_memo,b.program_seq,b.program_note,b.unit_level , h.subject_selmas_id, "
               "h.subject_n, h.subject_m, h.least_credit ,h.seq from( select "
               "rule_year,program_id,dep_id ,depyr_code,program_credit from "
               "tavo_dbase..rule_program_basic union select "
               "rule_year,program_id,class_id,depyr_code,program_credit from "
               "tavo_dbase..rule_college_use r ) as a left outer join "
               "tavo_dbase..rule_program_basic "
               "b (nolock) on a.rule_year=b.rule_year and a.program_id=b.program_id LEFT JOIN "
               "tavo_dbase..rule_program_relation as c (nolock) on a.rule_year=c.rule_year and "
               "a.dep_id=c.dep_id and a.depyr_code=c.depyr_code and a.program_id = c.program_id "
               "lEFT JOIN tavo_dbase..rule_subject AS d (nolock) ON c.rule_year=d.rule_year and "
               "c.subject_sysno = d.subject_sysno left join tavo_dbase..sub_class as e (nolock) on "
               "a.dep_id=e.class_id left join (select f.rule_year, f.dep_id,f.depyr_code, "
               "f.program_id , f.subject_selmas_id, dsel.subject_sysno,f.subject_n, "
               "f.subject_m,f.least_credit ,f.seq from ( select usel.rule_year, "
               "usel.dep_id,usel.depyr_code, usel.program_id, "
               "msel.subject_selmas_id,msel.subject_n, "
               "msel.subject_m, msel.least_credit,msel.seq from ( select rule_year, "
               "dep_id,depyr_code,program_id from tavo_dbase..rule_subject_selmas union select "
               "rule_year, class_id,depyr_code ,program_id from tavo_dbase..rule_college_use) as "
               "usel join tavo_dbase..rule_subject_selmas msel (nolock) on "
               "usel.rule_year=msel.rule_year and usel.program_id=msel.program_id ) as f join "
               "tavo_dbase..rule_subject_seldet as dsel (nolock) on f.rule_year=dsel.rule_year and "
               "f.subject_selmas_id=dsel.subject_selmas_id ) as h on a.rule_year=h.rule_year and "
               "a.dep_id=h.dep_id and a.depyr_code=h.depyr_code and a.program_id=h.program_id and "
               "c.subject_sysno=h.subject_sysno left join tavo_dbase..rule_program_subject_use as "
               "k "
               "on a.rule_year=k.rule_year and a.depyr_code=k.use_depyr_code and "
               "a.program_id=k.program_id and d.subject_sysno=k.subject_sysno where "
               "a.rule_year='%1' and a.dep_id='%2' and a.depyr_code='%3' and c.program_id='%4' "
               "order by e.college,e.dep_level,h.seq,h.subject_selmas_id "
               ",c.subject_seq,c.subject_must_sele")
        .arg(year, dep, depyr, program);
}

// A client on a unit's report tab whose preview hands the document back.
class Sheet {
public:
    AppFixture fx;
    ReportPage* page = nullptr;
    QList<Document> shown;

    // Logs in as administrator and chooses the unit for year 115. The default is the mathematics
    // class.
    explicit Sheet(const QString& depyr = QStringLiteral("MAT_115B0001")) {
        page = fx.window().reportPage;
        // Swaps the preview for a hook that keeps each document. The lambda holds this, so the
        // Sheet has to stay where it was built.
        page->preview = [this](const Document& document) { shown << document; };
        QVERIFY(fx.loginAsAdmin());
        QVERIFY(fx.chooseUnit(depyr, QStringLiteral("115")));
    }

    // Sets the chooser's text as if typed, so texts without a colon can be tried too.
    void print(const QString& choice) {
        page->cmb_bs_prt->setEditText(choice);
        // The log is cleared just before the click. The first entry is then the date query and the
        // second the detail statement.
        fx.dm().clearStatementLog();
        click(page->ColorButton18);
    }

    // The newest previewed document. When none was shown, the test is marked failed.
    const Document& document() {
        if (shown.isEmpty())
            QTest::qFail("no report was shown", __FILE__, __LINE__);
        return shown.last();
    }
};

// Collects every cell with the given name across all pages, in page order. The pointers point into
// document, so they stay valid only while it is alive and unchanged.
QList<const PlacedCell*> cells(const Document& document, const QString& name) {
    QList<const PlacedCell*> found;
    for (const report::Page& page : document.pages)
        for (const PlacedCell& cell : page.cells)
            if (cell.name == name)
                found << &cell;
    return found;
}

QString textOf(const Document& document, const QString& name) {
    const auto found = cells(document, name);
    return found.isEmpty() ? QStringLiteral("<none>") : found.first()->text();
}

} // namespace

class TestDetailReport : public QObject {
    Q_OBJECT
private slots:
    // The chooser lists the pure mathematics program, and the two buttons carry their labels.
    void choosersListTheUnitsPrograms() {
        Sheet sheet;
        QVERIFY(sheet.page->cmb_bs_prt->findText(pureMaths) >= 0);
        QCOMPARE(sheet.page->ColorButton18->text(), QStringLiteral("列印學程明細"));
        QCOMPARE(sheet.page->ColorButton19->text(), QStringLiteral("列印學程總表"));
        QVERIFY(sheet.page->Memo1->isHidden());
    }

    // Prints the mathematics program and checks the statements sent, the cells' texts, positions
    // and fonts, the group line and the last-page signatures.
    void printsTheDetailSheetOfADepartmentProgram() {
        Sheet sheet;
        sheet.print(pureMaths);
        // An empty prompt log means printing raised no warning or error.
        QVERIFY2(sheet.fx.prompt().shown().isEmpty(),
                 qPrintable(sheet.fx.prompt().texts().join('|')));
        const QStringList log = sheet.fx.dm().statementLog();
        // The date query runs first. Memo20 later shows today's date in yyyy/MM/dd.
        QCOMPARE(folded(log.first()),
                 QStringLiteral("select convert(char(10),getdate(),11) as prt_date"));
        const QString expected =
            detailSql(QStringLiteral("115"), QStringLiteral("MAT_"), QStringLiteral("MAT_115B0001"),
                      QStringLiteral("1150000004"));
        // The detail statement must equal detailSql for this unit and program id.
        QCOMPARE(folded(log.at(1)), folded(expected));
        // The page's Memo1 widget, not the report cell of that name, holds the raw statement text.
        QVERIFY(sheet.page->Memo1->toPlainText().contains(log.at(1)));

        const Document& doc = sheet.document();
        // The demo program with its six subjects fits on one page.
        QCOMPARE(doc.pages.size(), 1);
        QCOMPARE(textOf(doc, "Memo23"), QStringLiteral("國  立  翠  峰  大  學"));
        QCOMPARE(textOf(doc, "Memo1"), QStringLiteral("115學年度純粹數學專業選修學程"));
        QCOMPARE(textOf(doc, "Memo14"), QStringLiteral("一、規劃單位:數學系學士班"));
        QCOMPARE(textOf(doc, "Memo15"),
                 QStringLiteral("二、依重要相關事項，修滿下列科目達15學分，完成本學程"));
        QCOMPARE(textOf(doc, "lab_prt_data"), QStringLiteral("列印日期:"));
        QCOMPARE(textOf(doc, "Memo20"),
                 QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
        QCOMPARE(textOf(doc, "Memo4"), QStringLiteral("三、科目名稱"));
        QCOMPARE(textOf(doc, "Memo7"), QStringLiteral("*先修/#背景"));
        QCOMPARE(textOf(doc, "Memo19"), QStringLiteral("四、重要相關事項"));
        QVERIFY(textOf(doc, "frxDBDataset1degree_memo")
                    .startsWith(QStringLiteral("一、本學程至少須修畢15學分。")));
        QVERIFY(cells(doc, "Memo9").isEmpty()); // hidden holders are not printed

        // Positions: the page's left margin is 20 mm, its top 10 mm.
        const PlacedCell* title = cells(doc, "Memo1").first();
        // Rectangles are in millimetres on the page. QRectF comparison is fuzzy, so small
        // floating-point error still matches.
        QCOMPARE(title->rect, QRectF(20, 16.7, 185, 8));
        QCOMPARE(title->font, kai(16));
        QCOMPARE(cells(doc, "Memo20").first()->font, ming(7));
        QCOMPARE(cells(doc, "Memo4").first()->rect, QRectF(20, 41, 51.8, 5));
        QCOMPARE(cells(doc, "Memo22").first()->font, ming(9));
        QCOMPARE(cells(doc, "Page").first()->rect.top(), 297.0 - 20 - 11 + 6);

        // Six subjects numbered through, two-line names, the group line
        // above the first grouped subject only.
        const auto numbers = cells(doc, "Line");
        // One Line cell per subject, numbered through to "6.".
        QCOMPARE(numbers.size(), 6);
        QCOMPARE(numbers.last()->text(), QStringLiteral("6."));
        const auto names = cells(doc, "Memo22");
        QCOMPARE(names.first()->lines,
                 QStringList({QStringLiteral("實變函數論"), QStringLiteral("Real Analysis")}));
        // The number cell takes the full height of the two-line name beside it.
        QCOMPARE(numbers.first()->rect.height(), names.first()->rect.height());
        const auto groups = cells(doc, "Memo2");
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first()->text(), QStringLiteral("**以下科目4選2至少需修習(6)學分"));
        // The group line ends exactly where the third subject's row starts. That subject (MA310)
        // is the first grouped one, so the first two rows get no group line.
        QCOMPARE(groups.first()->rect.bottom(), numbers.at(2)->rect.top());
        QCOMPARE(cells(doc, "frxDBDataset1subj_id").at(2)->text(), QStringLiteral("MA310"));

        // One page: it is the last, so it carries the signatures.
        QCOMPARE(textOf(doc, "Memo16"), QStringLiteral("系所主管："));
        QCOMPARE(textOf(doc, "Memo17"), QStringLiteral("院　　長："));
        QCOMPARE(textOf(doc, "Page"), QStringLiteral("1"));
    }

    // Adds one "*" prerequisite row to the program. Memo13 must then show each subject's own text,
    // with nothing carried over between rows.
    void rowTextsComeFromTheRowHook() {
        Sheet sheet;
        // fx.sql runs the test database's SQL, in the same dialect the report statements use.
        sheet.fx.sql(QStringLiteral(
            "insert into tavo_dbase..rule_subject_previous (rule_year, dep_id, depyr_code, "
            "program_id, subject_sysno, pre_type, pre_subject_sysno) values (115, 'MAT_', "
            "'MAT_115B0001', 1150000004, 1150000023, '*', 1150000022)"));
        sheet.print(pureMaths);
        const Document& doc = sheet.document();
        const auto pre = cells(doc, "Memo13");
        // One Memo13 cell per subject, six in all, even where the text is empty.
        QCOMPARE(pre.size(), 6);
        // Each row its own text, wrapped in its narrow cell.
        QCOMPARE(pre.at(0)->lines.join(QString()), QStringLiteral("*高等微積分(二)/#拓樸學"));
        QCOMPARE(pre.at(2)->lines.join(QString()), QStringLiteral("*實變函數論"));
        QCOMPARE(pre.at(1)->text(), QString());
    }

    // Each row arranges the groups with SQL and lists the group lines expected, top to bottom.
    void groupLines_data() {
        QTest::addColumn<QString>("arrange");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("choose 2 of 4")
            << QString() << QStringList{QStringLiteral("**以下科目4選2至少需修習(6)學分")};
        // With subject_m at 0 the "N of M" part is left out and only the credit remains.
        QTest::newRow("credits only")
            << QStringLiteral("update tavo_dbase..rule_subject_selmas set subject_m=0 where "
                              "subject_selmas_id=1150000002")
            << QStringList{QStringLiteral("**以下科目至少需修習(6)學分")};
        // A second group takes two of the subjects, so two group lines print in sequence order.
        QTest::newRow("two groups")
            << QStringLiteral(
                   "insert into tavo_dbase..rule_subject_selmas (subject_selmas_id, rule_year, "
                   "dep_id, depyr_code, program_id, subject_n, subject_m, least_credit, seq, "
                   "create_date, update_date) values (1150000099, 115, 'MAT_', 'MAT_115B0001', "
                   "1150000004, 2, 1, 3, 2, getdate(), getdate()) "
                   "update tavo_dbase..rule_subject_seldet set subject_selmas_id=1150000099 where "
                   "subject_sysno in (1150000026, 1150000027)")
            << QStringList{QStringLiteral("**以下科目4選2至少需修習(6)學分"),
                           QStringLiteral("**以下科目2選1至少需修習(3)學分")};
        // Deleting the only group removes every group line.
        QTest::newRow("no group") << QStringLiteral("delete tavo_dbase..rule_subject_selmas where "
                                                    "subject_selmas_id=1150000002")
                                  << QStringList{};
    }
    void groupLines() {
        QFETCH(QString, arrange);
        QFETCH(QStringList, lines);
        Sheet sheet;
        if (!arrange.isEmpty())
            sheet.fx.sql(arrange);
        sheet.print(pureMaths);
        QStringList printed;
        for (const PlacedCell* cell : cells(sheet.document(), "Memo2"))
            printed << cell->text();
        QCOMPARE(printed, lines);
        // The subject count stays six whatever the grouping, so a grouping change never drops
        // subject rows.
        QCOMPARE(cells(sheet.document(), "Line").size(), 6);
    }

    // A 90-line memo pushes the sheet onto at least two pages. The signatures must appear on the
    // last page only, and the page numbers must run in order.
    void signaturesOnlyOnTheLastPage() {
        Sheet sheet;
        QStringList memo;
        for (int i = 1; i <= 90; ++i)
            memo << QStringLiteral("%1. 重要相關事項第%1條").arg(i);
        // The memo is spliced into the update as a string literal. Its lines hold no quote, so the
        // statement stays well-formed.
        sheet.fx.sql(QStringLiteral("update tavo_dbase..rule_program_basic set program_memo='") +
                     memo.join(QLatin1Char('\n')) +
                     QStringLiteral("' where program_id=1150000004"));
        sheet.print(pureMaths);
        const Document& doc = sheet.document();
        QVERIFY(doc.pages.size() >= 2);
        const auto bosses = cells(doc, "Memo16");
        const auto deans = cells(doc, "Memo17");
        const auto numbers = cells(doc, "Page");
        // Memo16 is placed on every page but is empty except on the last.
        QCOMPARE(bosses.size(), doc.pages.size());
        for (int p = 0; p < doc.pages.size(); ++p) {
            const bool last = p + 1 == doc.pages.size();
            QCOMPARE(bosses[p]->text(), last ? QStringLiteral("系所主管：") : QString());
            QCOMPARE(deans[p]->text(), last ? QStringLiteral("院　　長：") : QString());
            QCOMPARE(numbers[p]->text(), QString::number(p + 1));
        }
        // The column headings head every page; the rule text runs on.
        QCOMPARE(cells(doc, "Memo4").size(), doc.pages.size());
        QStringList printed;
        // The memo's pieces across pages, joined in order, must give back the 90 lines with none
        // lost or repeated at a break. Only the first 90 are compared because more lines may
        // follow them.
        for (const PlacedCell* part : cells(doc, "frxDBDataset1degree_memo"))
            printed << part->lines;
        QCOMPARE(printed.mid(0, 90), memo);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("detail.pdf"));
        // exportPdf takes its file name from the queued answer.
        sheet.fx.prompt().answerFileName(pdf);
        QVERIFY(exportPdf(doc, nullptr));
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), doc.pages.size());
        // The exported PDF keeps the signatures off the first page and puts them, with the memo's
        // last line, on the last page.
        QVERIFY(!pages.first().contains(QStringLiteral("系所主管：")));
        QVERIFY(pages.last().contains(QStringLiteral("系所主管：")));
        QVERIFY(pages.last().contains(QStringLiteral("90. 重要相關事項第90條")));
    }

    // Three file names are queued in the order the three exports ask for them. The fourth export
    // finds no answer and returns false, as for a cancelled dialog.
    void exportsHoldTheSheet() {
        Sheet sheet;
        sheet.print(pureMaths);
        const Document& doc = sheet.document();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("detail.pdf"));
        const QString html = dir.filePath(QStringLiteral("detail.html"));
        const QString rtf = dir.filePath(QStringLiteral("detail.rtf"));
        sheet.fx.prompt().answerFileName(pdf);
        sheet.fx.prompt().answerFileName(html);
        sheet.fx.prompt().answerFileName(rtf);
        QVERIFY(exportPdf(doc, nullptr));
        QVERIFY(exportHtml(doc, nullptr));
        QVERIFY(exportRtf(doc, nullptr));
        QVERIFY(!exportPdf(doc, nullptr)); // the user cancels the file dialog

        // pdftotext -layout pads text with spaces, so spaces are removed from the extracted text
        // and from each expected string. The spaced university title is compared that way too.
        const QString text = pdfPages(pdf).join(QString()).remove(QLatin1Char(' '));
        for (const QString& expected :
             {QStringLiteral("國  立  翠  峰  大  學"),
              QStringLiteral("115學年度純粹數學專業選修學程"), QStringLiteral("實變函數論"),
              QStringLiteral("Real Analysis"), QStringLiteral("**以下科目4選2至少需修習(6)學分"),
              QStringLiteral("四、重要相關事項"), QStringLiteral("MA310"),
              QStringLiteral("系所主管：")})
            QVERIFY2(text.contains(QString(expected).remove(QLatin1Char(' '))),
                     qPrintable(expected));
        // pdffonts must list both the UMing and UKai families, the ones the ming() and kai() cell
        // fonts need.
        const QString fonts = pdfFonts(pdf);
        QVERIFY2(fonts.contains(QStringLiteral("UMing")) && fonts.contains(QStringLiteral("UKai")),
                 qPrintable(fonts));

        QFile htmlFile(html);
        QVERIFY(htmlFile.open(QIODevice::ReadOnly));
        const QString htmlText = QString::fromUtf8(htmlFile.readAll());
        QFile rtfFile(rtf);
        QVERIFY(rtfFile.open(QIODevice::ReadOnly));
        // The RTF is decoded with rtfPlainText so that its escaped Chinese characters compare as
        // plain text.
        const QString rtfText = rtfPlainText(rtfFile.readAll());
        for (const QString& expected :
             {QStringLiteral("115學年度純粹數學專業選修學程"), QStringLiteral("複變函數論"),
              QStringLiteral("**以下科目4選2至少需修習(6)學分"),
              QStringLiteral("二、依重要相關事項，修滿下列科目達15學分，完成本學程")}) {
            QVERIFY2(htmlText.contains(expected), qPrintable(expected));
            QVERIFY2(rtfText.contains(expected), qPrintable(expected));
        }
    }

    // Covers an empty choice, a choice without a colon, and one holding quotes.
    void refusalsAndOddChoices() {
        Sheet sheet;
        // An empty choice is refused with a prompt after only the date query, and nothing is
        // previewed.
        sheet.print(QString());
        QCOMPARE(sheet.fx.prompt().texts(), QStringList{QStringLiteral("請點選欲列印之學程!!")});
        QCOMPARE(sheet.fx.dm().statementLog().size(), 1); // only the date
        QVERIFY(sheet.shown.isEmpty());

        // No colon: no program id, so no rows and no credit.
        sheet.fx.prompt().clear();
        // Without a colon the id part is empty. The statement filters on an empty program id, and
        // Memo15 loses its credit figure, while the title still takes the whole text as the name.
        sheet.print(QStringLiteral("純粹數學專業選修學程"));
        QVERIFY(
            folded(sheet.fx.dm().statementLog().at(1)).contains(QStringLiteral("c.program_id=''")));
        QCOMPARE(textOf(sheet.document(), "Memo15"),
                 QStringLiteral("二、依重要相關事項，修滿下列科目達學分，完成本學程"));
        QCOMPARE(textOf(sheet.document(), "Memo1"),
                 QStringLiteral("115學年度純粹數學專業選修學程"));
        // No subject rows match an empty id, so no numbers print.
        QVERIFY(cells(sheet.document(), "Line").isEmpty());

        // A typed quote stays inside the text it was typed in.
        sheet.print(QStringLiteral("1' or '1'='1:x"));
        // Each single quote is doubled in the statement, so the typed text stays one string
        // literal and matches no program.
        QVERIFY(folded(sheet.fx.dm().statementLog().at(1))
                    .contains(QStringLiteral("c.program_id='1'' or ''1''=''1' order by")));
        QVERIFY(cells(sheet.document(), "Line").isEmpty());
    }

    // A college program takes its credit range from the min and max program_credit of its
    // rule_college_use rows. Here 9 and 12 print as "9~12".
    void collegeFoundationProgramShowsItsCreditRange() {
        Sheet sheet(QStringLiteral("SE__115B0001"));
        sheet.print(QStringLiteral("1150000001:基礎科學學程"));
        QVERIFY2(sheet.fx.prompt().shown().isEmpty(),
                 qPrintable(sheet.fx.prompt().texts().join('|')));
        const QStringList log = sheet.fx.dm().statementLog();
        // The range query is found by its opening words, wherever it falls in the log.
        const auto range = std::find_if(log.begin(), log.end(), [](const QString& sql) {
            return sql.startsWith(QStringLiteral("SELECT min("));
        });
        QVERIFY(range != log.end());
        QCOMPARE(folded(*range),
                 QStringLiteral("SELECT min(program_credit) AS min_credit,max(program_credit) as "
                                "max_credit FROM TAVO_DBASE..rule_college_use where "
                                "rule_year='115' and college_depyr_code='SE__115B0001' and "
                                "right(program_id,7)=00000001"));
        const Document& doc = sheet.document();
        QCOMPARE(textOf(doc, "Memo15"),
                 QStringLiteral("二、依重要相關事項，修滿下列科目達9~12學分，完成本學程"));
        // For this program Memo14 carries the program name instead of the planning unit, and the
        // title ends with the college heading.
        QCOMPARE(textOf(doc, "Memo14"), QStringLiteral("一、基礎科學學程"));
        QVERIFY(
            textOf(doc, "Memo1").endsWith(QStringLiteral("基礎學程及跨院系所115學年度學程規劃表")));
    }
};

KEGUI_TEST_MAIN(TestDetailReport)
#include "tst_detailreport.moc"

// The planning-context tree, the unit click and the data fetch with the
// permission rules, against the demo database (plan year 115, control ON).
#include "app/mainwindow.h"
#include "data/dm.h"
#include "login/contextpanel.h"
#include "login/loginpage.h"
#include "login/tnodedata.h"
#include "programs/programbasicpage.h"
#include "programs/programdeppage.h"
#include "programs/programselpage.h"
#include "reports/reportpage.h"
#include "rules/prereqpage.h"
#include "rules/rulebasicpage.h"
#include "support/fixture.h"
#include "widgets/page.h"
#include "widgets/prompt.h"
#include "yeartools/yeartoolspage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace kegui;
using namespace kegui::test;

namespace {

// Role passed to AccountWithRole for the office account; permissionRules expects the session of
// this role to carry user_is_admin "true" and full maintenance tabs in every row.
const QString office = QStringLiteral("課務組");
// Role whose tree query must carry treeRestriction; the same literal is the role_name filter
// inside treeRestriction, so the two must stay equal for the expected text to match.
const QString assistant = QStringLiteral("課務系統使用人員");

// Unit-tree query with %1 as the year. The full expected statement is this text, a single space,
// treeRestriction plus a space only for restricted users, then treeOrder. treeQueryText and
// emptyRoleGetsTheRestrictedTree build it that way and compare after folding.
const QString treeSelect =
    QStringLiteral("select  d1.depyr_id as depyr_id1, d1.dep_name as dep_name1,d1.d_type,"
                   "d1.dep_level,d1.aa_flag,d1.s1_class , d1.dorder,d1.parent,d.d_order,"
                   "d1.depyr_code,d1.dep_code ,d1.location  from academic..tbZT_DEPYEAR  d1 join "
                   "academic..tbzt_depyear d2 on d1.parent=d2.depyr_id   left outer join  "
                   "academic..tbZT_DEPYEAR_DTYPE d on d1.d_type=d.d_type   where d1.year='%1'  "
                   "and D1.d_type  in ('X','Y','C','D','B','G')  and d2.d_type not in ('M','P')");
// Restriction for assistants: %1 is the user's ident from user_data and %2 the year, so only units
// assigned to that user's role membership for the listed year enter the tree.
const QString treeRestriction =
    QStringLiteral("AND d1.DEPYR_CODE in  (select pmd.DEPYR_CODE  from   redere_ro..prog_role pr "
                   "(nolock) join redere_ro..prog_role_member prm (nolock) on "
                   "prm.role_ident=pr.ident join redere_ro..prog_member_depyr  pmd(nolock)  on  "
                   "pmd.member_ident = prm.ident  where  pr.ver_ident=0 and "
                   "pr.role_name='課務系統使用人員'and prm.user_ident='%1'  and pmd.year='%2' )");
// Closing part of every tree query: the listed DEP_CODE values are left out, and rows come ordered
// by level, parent and then the two order columns. treeOrderFollowsTheUnitKinds checks that a TH__
// unit never appears.
const QString treeOrder =
    QStringLiteral("and  d1.DEP_CODE not in ('GC__','EP__','ETH_','TH__','TC__','LB__','CBTH',"
                   "'LC__','CLC_','PEC_') order by  d1.dep_level, d1.parent, d.d_order , "
                   "d1.dorder");

// Expected chain lookup for one unit: college, department and class joined through parent. A unit
// lacking two ancestor rows yields no row. For example chainQuery("105", "MAT_105B0001") must be
// the first statement a click on that unit sends.
QString chainQuery(const QString& year, const QString& code) {
    return folded(
        QStringLiteral("select a.DEPYR_CODE as college_code,a.dep_name as college_name, a.D_TYPE "
                       "as college_d_type,a.dep_level as college_level, b.DEPYR_CODE as "
                       "department_code,b.dep_name as department_name ,b.D_TYPE as "
                       "department_d_type ,b.dep_level as department_level, c.DEPYR_CODE as "
                       "class_code,c.dep_name as class_name,c.d_type as class_d_type,c.dep_level "
                       "as class_dep_level  ,c.location as class_location  from   "
                       "academic..tbZT_DEPYEAR a  join  academic..tbZT_DEPYEAR b on "
                       "(b.parent=a.DEPYR_ID) join    academic..tbZT_DEPYEAR c on "
                       "(c.parent=b.DEPYR_ID)    where  c.YEAR='%1' and C.DEPYR_CODE='%2'")
            .arg(year, code));
}

// Statements the TDM logged since the last clearStatementLog, each passed through folded() so they
// compare equally against expected texts that were folded the same way.
QStringList foldedLog(TDM& dm) {
    QStringList all;
    for (const QString& text : dm.statementLog())
        all << folded(text);
    return all;
}

// Shows the year and presses 年度查詢, as the user does after changing the year.
void listYear(AppFixture& app, const QString& year) {
    ContextPanel& panel = *app.window().contextPanel;
    // The year must already be an entry of the combo; otherwise the helper fails with the year as
    // message and changes nothing.
    const int index = panel.e_rule_year->findText(year);
    QVERIFY2(index >= 0, qPrintable(year));
    // Blocking the combo's signals keeps the index change from reacting on its own, so the tree is
    // queried once, by the btn_supper press. treeQueryText relies on that single statement.
    const QSignalBlocker quiet(panel.e_rule_year);
    panel.e_rule_year->setCurrentIndex(index);
    click(panel.btn_supper);
}

// Depth-first walk over every item, top level and nested; items without node data are skipped.
// Returns the first match, or nullptr, which tests use to assert that a unit is absent.
QTreeWidgetItem* nodeOf(AppFixture& app, const QString& depyrCode) {
    ContextPanel& panel = *app.window().contextPanel;
    for (QTreeWidgetItemIterator it(panel.tree); *it; ++it)
        if (const Tnodedata* data = panel.nodeData(*it); data && data->depyr_code == depyrCode)
            return *it;
    return nullptr;
}

void clickNode(AppFixture& app, QTreeWidgetItem* item) {
    // A missing node fails the test here rather than crashing on the signal below.
    QVERIFY(item);
    ContextPanel& panel = *app.window().contextPanel;
    // The item is made current before the click signal, so handlers that read the current item see
    // the clicked one.
    panel.tree->setCurrentItem(item);
    // itemClicked is emitted directly for column 0 inside act(), not produced by a mouse event, so
    // the test does not depend on the item's position on screen.
    act([&panel, item] { emit panel.tree->itemClicked(item, 0); });
}

// Direct children only, in display order, column 0. Used to check sibling order under one node.
QStringList captions(QTreeWidgetItem* parent) {
    QStringList all;
    for (int i = 0; i < parent->childCount(); ++i)
        all << parent->child(i)->text(0);
    return all;
}

// Captions of the top-level items in display order, which shows where units without a parent land.
QStringList topCaptions(QTreeWidget* tree) {
    QStringList all;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        all << tree->topLevelItem(i)->text(0);
    return all;
}

// Every entry of the combo in order, not just the current one.
QStringList items(const QComboBox* box) {
    QStringList all;
    for (int i = 0; i < box->count(); ++i)
        all << box->itemText(i);
    return all;
}

// The account's ident as text. It serves both as user_ident in SQL inserts and as %1 of
// treeRestriction.
QString identOf(AppFixture& app, const QString& account) {
    return app.scalar(QStringLiteral("select ident from redere_ro..user_data where u_id='") +
                      account + QStringLiteral("'"));
}

// Sets one SUBJSELE_CONFIG row by ITEM_NAME. Tests call it before logging in.
void setConfig(AppFixture& app, const QString& item, const QString& value) {
    app.sql(QStringLiteral("update tavo_dbase..SUBJSELE_CONFIG set ITEM_VALUE='") + value +
            QStringLiteral("' where ITEM_NAME='") + item + QStringLiteral("'"));
}

// Records status panel 1 as it reads when each message is shown.
class StatusAtMessage final : public Prompt {
public:
    // Installing itself replaces the fixture's prompt, so every message, info, warning, question
    // and error shown while this object lives is recorded here.
    explicit StatusAtMessage(AppFixture& app)
        : m_app(app) {
        Prompt::install(this);
    }
    // Puts the fixture's scripted prompt back. The object must therefore be destroyed before the
    // AppFixture it refers to.
    ~StatusAtMessage() override { Prompt::install(&m_app.prompt()); }

    // Each record is "text|status": status panel 1 as read at the moment the message appears, not
    // after the operation ends.
    void message(const QString& text) override { seen << text + QLatin1Char('|') + status(); }
    void info(const QString& text) override { message(text); }
    void warning(const QString& text) override { message(text); }
    // Recorded like the others and answered with false, so any question is declined.
    bool question(const QString& text) override {
        message(text);
        return false;
    }
    void error(const QString& text) override { message(text); }

    // One entry per message in the order shown; statusTextDuringAndAfterTheFetch compares it to a
    // single expected entry.
    QStringList seen;

private:
    QString status() { return m_app.window().statusPanel(1); }
    // Reference, not a copy: the fixture must outlive this prompt.
    AppFixture& m_app;
};

} // namespace

// Each case builds its own AppFixture and logs in before listing a year, because the tree, the
// session and the statement log all belong to the logged-in window.
class ContextTest : public QObject {
    Q_OBJECT

private slots:
    // One row per role: the office gets the plain tree query, the assistant gets the restriction
    // for its own ident.
    void treeQueryText_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("restricted");
        QTest::newRow("office sees every unit") << office << false;
        QTest::newRow("assistant sees the assigned units") << assistant << true;
    }

    void treeQueryText() {
        QFETCH(QString, role);
        QFETCH(bool, restricted);
        AppFixture app;
        const QString account = AppFixture::accountWithRole(role).account;
        QVERIFY(app.login(account));
        // Login's own statements are dropped, so the log holds only what listYear sends.
        app.dm().clearStatementLog();
        listYear(app, QStringLiteral("105"));
        // Expected text for 105: treeSelect, a space, the restriction and a space when restricted,
        // then treeOrder.
        QString expected = treeSelect.arg(QStringLiteral("105")) + QLatin1Char(' ');
        if (restricted)
            expected += treeRestriction.arg(identOf(app, account), QStringLiteral("105")) +
                        QLatin1Char(' ');
        expected += treeOrder;
        // A one-element list: listing a year must send exactly this one statement and nothing
        // more.
        QCOMPARE(foldedLog(app.dm()), QStringList{folded(expected)});
    }

    // Colleges and departments keep the query order among their siblings;
    // classes come in reverse query order, placed before them.
    void treeOrderFollowsTheUnitKinds() {
        AppFixture app;
        QVERIFY(app.loginAsAdmin());
        listYear(app, QStringLiteral("105"));
        QTreeWidget* tree = app.window().contextPanel->tree;
        // The tree has a single root, which is expanded after listing, with one child directly
        // below it.
        QCOMPARE(topCaptions(tree), QStringList{QStringLiteral("國立翠峰大學")});
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        QCOMPARE(captions(tree->topLevelItem(0)), QStringList{QStringLiteral("教學單位")});
        // Mixed unit kinds under one college show the rule in the comment above: class entries
        // first, then departments in query order.
        QCOMPARE(captions(nodeOf(app, QStringLiteral("MG__105C0000"))),
                 (QStringList{"國際管理學士學位學程", "學士班", "企業管理學系", "會計學系",
                              "財務金融學系"}));
        QCOMPARE(captions(nodeOf(app, QStringLiteral("BAM_105D0000"))),
                 (QStringList{"進修學士班", "學士班"}));
        // Excluded unit codes never appear.
        QCOMPARE(nodeOf(app, QStringLiteral("TH__105D0000")), nullptr);

        // A new query replaces the tree; it does not add to it.
        int before = 0;
        // The items are counted before and after a second press; equal counts show the tree is
        // rebuilt, not appended to, which would double it.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            ++before;
        click(app.window().contextPanel->btn_supper);
        int after = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            ++after;
        QCOMPARE(after, before);
    }

    // A unit whose parent is not in the user's tree stands at the top level:
    // colleges and departments last, classes first.
    void unitsWithoutParentStandAtTheTop() {
        AppFixture app;
        const auto person = AppFixture::accountWithRole(assistant);
        // Smallest role-member ident of the assistant among roles with ver_ident 0. The unit
        // assignments below hang on this membership, so they reach the restricted tree.
        const QString member = app.scalar(
            QStringLiteral("select min(prm.ident) from redere_ro..prog_role_member prm join "
                           "redere_ro..prog_role pr on prm.role_ident=pr.ident where "
                           "pr.ver_ident=0 and prm.user_ident=") +
            identOf(app, person.account));
        // One class and one department are assigned for 105 without their parents, so both must
        // appear at the top level, class first.
        for (const char* code : {"LA__105B0001", "HIS_105D0000"})
            app.sql(QStringLiteral("insert into redere_ro..prog_member_depyr (member_ident, "
                                   "depyr_code, year) values (%1, '%2', 105)")
                        .arg(member, QLatin1String(code)));
        // The assignments are inserted before login, so the first listing already includes them.
        QVERIFY(app.login(person.account));
        listYear(app, QStringLiteral("105"));
        QCOMPARE(topCaptions(app.window().contextPanel->tree),
                 (QStringList{"學士班", "理工學院", "歷史學系"}));
    }

    void userWithoutUnitsKeepsTheTree() {
        AppFixture app;
        const auto person = AppFixture::accountWithRole(assistant);
        QVERIFY(app.login(person.account));
        listYear(app, QStringLiteral("105"));
        QTreeWidget* tree = app.window().contextPanel->tree;
        const QStringList before = topCaptions(tree);
        QVERIFY(!before.isEmpty());
        // All 104 assignments are removed, so listing 104 finds no units for the assistant.
        app.sql(QStringLiteral("delete from redere_ro..prog_member_depyr where year=104"));
        listYear(app, QStringLiteral("104"));
        // Exactly one message is shown, and the tree listed for 105 remains: same top captions,
        // and the 105 unit can still be found.
        QCOMPARE(app.prompt().texts(), QStringList{QStringLiteral("無助理權限資料!!請洽課務組!!")});
        QCOMPARE(topCaptions(tree), before);
        QVERIFY(nodeOf(app, QStringLiteral("MAT_105B0001")));
    }

    void clickOnUnitSetsContextAndFetches() {
        AppFixture app;
        QVERIFY(app.loginAsAdmin());
        Tf_rule_bs& window = app.window();
        ContextPanel& panel = *window.contextPanel;
        listYear(app, QStringLiteral("105"));
        // The report tab is selected first, so the later check that the click switches to
        // tabProgram is meaningful.
        window.Page_bs->setCurrentWidget(window.reportPage);
        app.dm().clearStatementLog();
        clickNode(app, nodeOf(app, QStringLiteral("MAT_105B0001")));

        // No message is expected: a full unit with chain, year and department passes every check.
        QCOMPARE(app.prompt().texts(), QStringList());
        Session& session = app.session();
        QCOMPARE(session.cur_rule_year, QStringLiteral("105"));
        QCOMPARE(session.cur_dep_id, QStringLiteral("MAT_"));
        QCOMPARE(session.cur_depyr_code, QStringLiteral("MAT_105B0001"));
        QCOMPARE(session.cur_unit_kind, QStringLiteral("系"));
        QCOMPARE(session.cur_s1_class, QStringLiteral("B"));
        QCOMPARE(session.det_subject_owned, QStringLiteral("true"));
        QCOMPARE(panel.login_college->currentText(), QStringLiteral("理工學院"));
        QCOMPARE(panel.login_dep->currentText(), QStringLiteral("數學系"));
        QCOMPARE(panel.login_class->currentText(), QStringLiteral("學士班"));
        QCOMPARE(panel.login_depyr_code->text(), QStringLiteral("MAT_105B0001"));
        QCOMPARE(window.lab_d_type->text(), QStringLiteral("B"));
        // Status panel 1 after the fetch reads dep_id:depyr_code:user_cname.
        QCOMPARE(window.statusPanel(1), QStringLiteral("MAT_:MAT_105B0001:") + session.user_cname);
        QVERIFY(!window.Page_bs->isHidden());
        QCOMPARE(window.Page_bs->currentWidget(), window.tabProgram);
        QCOMPARE(window.Page_prg->currentWidget(), window.programBasicPage);
        QVERIFY(!window.desg_bs_page->isHidden());
        for (QWidget* page :
             {window.tabProgram, window.tabBs, static_cast<QWidget*>(window.reportPage)})
            QVERIFY(isTabShown(page));
        // The prerequisite tab stays hidden after a unit click, while the program, basic and
        // report tabs are shown.
        QVERIFY(!isTabShown(window.prereqPage));

        // The chain, the program types and the program N-choose-M group, in
        // this order and in the form SQL Server gets them.
        const QStringList sent = foldedLog(app.dm());
        const QStringList expected = {
            chainQuery(QStringLiteral("105"), QStringLiteral("MAT_105B0001")),
            folded(QStringLiteral("select * from tavo_dbase..rule_program_type  where "
                                  "program_type_id in ('1','2','3') order by program_type_id")),
            folded(QStringLiteral("select * from tavo_dbase..rule_program_selmas  where "
                                  "rule_year='105' and dep_id='MAT_' and "
                                  "depyr_code='MAT_105B0001'"))};
        // Ordered subsequence check: each expected text must occur after the previous match, and
        // other statements may lie between. With at = -1 the first search starts at index 0. For
        // example, with log [chain, X, types, selmas] the matches are 0, 2 and 3.
        qsizetype at = -1;
        for (const QString& text : expected) {
            const qsizetype found = sent.indexOf(text, at + 1);
            QVERIFY2(found > at, qPrintable(text));
            at = found;
        }
        // The chain lookup must also be the very first statement sent, not just come before the
        // others.
        QCOMPARE(sent.first(), expected.first());
    }

    // Nodes that are not a plain unit: a department, a class that has groups, and a college.
    // Clicking any of them clears the strip.
    void clickOnOtherNodeEmptiesTheStrip_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("department") << QStringLiteral("MAT_105D0000");
        QTest::newRow("class with groups") << QStringLiteral("FLL_105B0001");
        QTest::newRow("college") << QStringLiteral("SE__105C0000");
    }

    void clickOnOtherNodeEmptiesTheStrip() {
        QFETCH(QString, code);
        AppFixture app;
        QVERIFY(app.loginAsAdmin());
        listYear(app, QStringLiteral("105"));
        // A unit is selected first, so the strip has values that the second click must clear.
        clickNode(app, nodeOf(app, QStringLiteral("MAT_105B0001")));
        Tf_rule_bs& window = app.window();
        ContextPanel& panel = *window.contextPanel;
        QVERIFY(!panel.login_dep->currentText().isEmpty());

        app.dm().clearStatementLog();
        clickNode(app, nodeOf(app, code));
        QVERIFY(window.Page_bs->isHidden());
        for (QComboBox* box : {panel.login_college, panel.login_dep, panel.login_class})
            QCOMPARE(box->currentText(), QString());
        QCOMPARE(panel.login_depyr_code->text(), QString());
        QCOMPARE(window.statusPanel(1), QString());
        QCOMPARE(app.session().cur_depyr_code, QString());
        // The department id survives a non-unit click while the depyr code is cleared; the test
        // fixes that split.
        QCOMPARE(app.session().cur_dep_id, QStringLiteral("MAT_")); // kept until a unit is chosen
        // A non-unit click sends no statement and shows no message.
        QCOMPARE(app.dm().statementLog(), QStringList());
        QCOMPARE(app.prompt().texts(), QStringList());
    }

    // Status panel 1 names the account while the fetch runs, unless the user
    // is an assistant; afterwards it names the person.
    void statusTextDuringAndAfterTheFetch_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("withAccount");
        QTest::newRow("office") << office << true;
        QTest::newRow("assistant") << assistant << false;
    }

    void statusTextDuringAndAfterTheFetch() {
        QFETCH(QString, role);
        QFETCH(bool, withAccount);
        AppFixture app;
        const auto person = AppFixture::accountWithRole(role);
        // Plan year 105 is configured, so listing 105 is the plan year for both roles.
        setConfig(app, QStringLiteral("學程課規規劃學年"), QStringLiteral("105"));
        // Without a department name the fetch stops at its first check.
        app.sql(QStringLiteral("update academic..tbZT_DEPYEAR set DEP_NAME='' where "
                               "DEPYR_CODE='MAT_105D0000'"));
        QVERIFY(app.login(person.account));
        listYear(app, QStringLiteral("105"));
        // Installed after listing, so only the click's messages are recorded.
        StatusAtMessage seen(app);
        clickNode(app, nodeOf(app, QStringLiteral("MAT_105B0001")));
        const QString unit = QStringLiteral("MAT_:MAT_105B0001");
        // While the message shows, the office user's panel reads unit plus "(account)", while the
        // assistant's reads the unit alone. After the fetch it reads unit, colon, person's name
        // for both.
        QCOMPARE(seen.seen, QStringList{QStringLiteral("院系別不可空白，請確認!!|") + unit +
                                        (withAccount ? QStringLiteral("(") + person.account +
                                                           QStringLiteral(")")
                                                     : QString())});
        QCOMPARE(app.window().statusPanel(1), unit + QLatin1Char(':') + person.name);
    }

    void unitWithoutChainIsRefused() {
        AppFixture app;
        QVERIFY(app.loginAsAdmin());
        listYear(app, QStringLiteral("105"));
        // A different unit is clicked first, so the strip holds values from a full fetch before
        // the refused click.
        clickNode(app, nodeOf(app, QStringLiteral("PHY_105B0001")));
        // The clicked unit's own row is deleted after the tree was built, so its node stays
        // clickable while the chain lookup finds nothing.
        app.sql(QStringLiteral("delete from academic..tbZT_DEPYEAR where "
                               "DEPYR_CODE='MAT_105B0001'"));
        app.dm().clearStatementLog();
        clickNode(app, nodeOf(app, QStringLiteral("MAT_105B0001")));
        Tf_rule_bs& window = app.window();
        QCOMPARE(app.prompt().texts(), QStringList{QStringLiteral("查無學制，請洽課務組")});
        // Only the chain lookup is sent. The session's depyr code is still set to the clicked
        // unit, while the strip, lab_d_type and status stay blank.
        QCOMPARE(app.dm().statementLog().size(), 1); // no fetch
        QCOMPARE(window.contextPanel->login_dep->currentText(), QString());
        QCOMPARE(window.lab_d_type->text(), QString());
        QCOMPARE(window.statusPanel(1), QString());
        QCOMPARE(app.session().cur_depyr_code, QStringLiteral("MAT_105B0001"));
    }

    // Two ways to make btn_get refuse: a cleared rule-year combo, or a blank department edit text,
    // each with its own message.
    void fetchRefusals_data() {
        QTest::addColumn<bool>("noYear");
        QTest::addColumn<QString>("message");
        QTest::newRow("no rule year") << true << QStringLiteral("請填寫『課規年度』!!");
        QTest::newRow("no department") << false << QStringLiteral("院系別不可空白，請確認!!");
    }

    void fetchRefusals() {
        QFETCH(bool, noYear);
        QFETCH(QString, message);
        AppFixture app;
        QVERIFY(app.loginAsAdmin());
        listYear(app, QStringLiteral("105"));
        clickNode(app, nodeOf(app, QStringLiteral("MAT_105B0001")));
        ContextPanel& panel = *app.window().contextPanel;
        if (noYear)
            panel.e_rule_year->clear();
        else
            panel.login_dep->setEditText(QString());
        // Both refusals are checked before any statement is sent, so the log must stay empty.
        app.dm().clearStatementLog();
        click(app.window().btn_get);
        QCOMPARE(app.prompt().texts(), QStringList{message});
        QCOMPARE(app.dm().statementLog(), QStringList());
    }

    // Expected program-type entries as "id:name" per unit kind and year. College entries change
    // with the year: 105 has 1 and 3, 106 and 109 have 1 and 4, and 110 has 1, 3 and 4.
    // Departments get 1, 2 and 3, including a group under a department's class.
    void programTypesByUnitKindAndYear_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("types");
        const QString foundation = QStringLiteral("1:基礎學程");
        const QString core = QStringLiteral("2:核心學程");
        const QString elective = QStringLiteral("3:專業選修學程");
        const QString cross = QStringLiteral("4:跨領域學程");
        const QString college = QStringLiteral("院");
        const QString department = QStringLiteral("系");
        QTest::newRow("college 105")
            << "SE__105B0001" << college << QStringList{foundation, elective};
        QTest::newRow("college 106") << "SE__106B0001" << college << QStringList{foundation, cross};
        QTest::newRow("college 109") << "SE__109B0001" << college << QStringList{foundation, cross};
        QTest::newRow("college 110")
            << "SE__110B0001" << college << QStringList{foundation, elective, cross};
        QTest::newRow("department 110")
            << "MAT_110B0001" << department << QStringList{foundation, core, elective};
        QTest::newRow("group of a department's class")
            << "FLL_105G0101" << department << QStringList{foundation, core, elective};
    }

    void programTypesByUnitKindAndYear() {
        QFETCH(QString, code);
        QFETCH(QString, kind);
        QFETCH(QStringList, types);
        AppFixture app;
        QVERIFY(app.loginAsAdmin());
        // The year is taken from characters 4 to 6 of the code, e.g. "SE__110B0001".mid(4, 3)
        // gives "110", so each row lists its own year before clicking.
        listYear(app, code.mid(4, 3));
        clickNode(app, nodeOf(app, code));
        Tf_rule_bs& window = app.window();
        QCOMPARE(app.session().cur_unit_kind, kind);
        QCOMPARE(items(window.programBasicPage->e_program_type_id), types);
        // Colleges get the programDepPage tab and not programSelPage; departments get the reverse.
        const bool college = kind == QStringLiteral("院");
        QCOMPARE(isTabShown(window.programDepPage), college);
        QCOMPARE(isTabShown(window.programSelPage), !college);
    }

    void programChoiceText() {
        AppFixture app;
        // A selmas row with n=5 and m=3 for the unit is inserted before login. The page must show
        // it as 五選三 with the row's id.
        app.sql(QStringLiteral("insert into tavo_dbase..rule_program_selmas (program_selmas_id, "
                               "rule_year, dep_id, depyr_code, program_n, program_m) values "
                               "(1059999, 105, 'MAT_', 'MAT_105B0001', 5, 3)"));
        QVERIFY(app.loginAsAdmin());
        listYear(app, QStringLiteral("105"));
        ProgramSelPage& page = *app.window().programSelPage;
        clickNode(app, nodeOf(app, QStringLiteral("MAT_105B0001")));
        QCOMPARE(page.e_program_nm->text(), QStringLiteral("五選三"));
        QCOMPARE(page.e_selmas_id->text(), QStringLiteral("1059999"));
        // A unit without a selmas row empties the text, so the previous unit's choice is not
        // carried over.
        clickNode(app, nodeOf(app, QStringLiteral("PHY_105B0001")));
        QCOMPARE(page.e_program_nm->text(), QString());
    }

    // Without a rule definition of its own the unit is offered the configured
    // least graduation credits, when that is a positive whole number.
    void defaultGraduateCredit_data() {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("shown");
        QTest::newRow("configured") << QStringLiteral("132") << QStringLiteral("132");
        QTest::newRow("blanks around") << QStringLiteral(" 136 ") << QStringLiteral("136");
        QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("128");
        QTest::newRow("fraction") << QStringLiteral("12.5") << QStringLiteral("128");
        QTest::newRow("not a number") << QStringLiteral("abc") << QStringLiteral("128");
    }

    void defaultGraduateCredit() {
        QFETCH(QString, configured);
        QFETCH(QString, shown);
        AppFixture app;
        // The config row is set before login, and the unit clicked has no rule definition of its
        // own, so the configured value or the fallback reaches e_graduate_credit.
        setConfig(app, QStringLiteral("學程課規最低畢業學分設定"), configured);
        QVERIFY(app.loginAsAdmin());
        listYear(app, QStringLiteral("105"));
        clickNode(app, nodeOf(app, QStringLiteral("MAT_105B0001")));
        QCOMPARE(app.window().ruleBasicPage->e_graduate_credit->text(), shown);
    }

    // Each row gives role, control flag and listed year against plan year 105, and expects full
    // tabs, the year message, and the state of show1. Office and the empty role get full tabs even
    // with control OFF and another year. An assistant gets them only with ON and the plan year.
    // OFF produces the notice, and ON with another year hides show1.
    void permissionRules_data() {
        QTest::addColumn<QString>("role"); // "" : an assistant whose last role row is another one
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("year");
        QTest::addColumn<bool>("full");
        QTest::addColumn<bool>("yearMessage");
        QTest::addColumn<QString>("show1"); // kept, hidden or notice

        const QString on = QStringLiteral("ON");
        const QString off = QStringLiteral("OFF");
        const QString same = QStringLiteral("105");
        const QString other = QStringLiteral("104");
        QTest::newRow("office, closed, other year")
            << office << off << other << true << false << "kept";
        QTest::newRow("empty role, closed, other year")
            << "" << off << other << true << false << "kept";
        QTest::newRow("assistant, open, plan year")
            << assistant << on << same << true << false << "kept";
        QTest::newRow("assistant, open, other year")
            << assistant << on << other << false << true << "hidden";
        QTest::newRow("assistant, closed, plan year")
            << assistant << off << same << false << false << "notice";
        QTest::newRow("assistant, closed, other year")
            << assistant << off << other << false << true << "notice";
    }

    void permissionRules() {
        QFETCH(QString, role);
        QFETCH(QString, control);
        QFETCH(QString, year);
        QFETCH(bool, full);
        QFETCH(bool, yearMessage);
        QFETCH(QString, show1);

        AppFixture app;
        setConfig(app, QStringLiteral("學程課規規劃學年"), QStringLiteral("105"));
        setConfig(app, QStringLiteral("學程課規規劃控制"), control);
        const auto person = AppFixture::accountWithRole(role.isEmpty() ? assistant : role);
        // For the empty-role row an extra membership row with ident 990 and role_ident 4 is added
        // for the assistant account. Per the column comment it becomes the last role row, and the
        // session's user_is_admin ends up empty.
        if (role.isEmpty())
            app.sql(QStringLiteral("insert into redere_ro..prog_role_member (ident, role_ident, "
                                   "user_ident) values (990, 4, %1)")
                        .arg(identOf(app, person.account)));
        QVERIFY(app.login(person.account));
        // user_is_admin is "true" for the office, empty for the extra-row assistant and "false"
        // for a plain assistant.
        QCOMPARE(app.session().user_is_admin, role == office   ? QStringLiteral("true")
                                              : role.isEmpty() ? QString()
                                                               : QStringLiteral("false"));
        listYear(app, year);
        Tf_rule_bs& window = app.window();
        QLineEdit* notice = window.reportPage->show1;
        // show1 is preset and shown, so each row can tell whether the click left it alone, cleared
        // and hid it, or replaced its text.
        notice->setText(QStringLiteral("kept"));
        notice->show();
        app.dm().clearStatementLog();
        // The node is picked by the listed year, e.g. "MAT_104B0001" when year is 104.
        clickNode(app, nodeOf(app, QStringLiteral("MAT_") + year + QStringLiteral("B0001")));

        QCOMPARE(isTabShown(window.tabProgram), full);
        QCOMPARE(isTabShown(window.tabBs), full);
        // Report and year-tools tabs are shown in every row; only the program and basic tabs
        // depend on the rules.
        QVERIFY(isTabShown(window.reportPage));
        QVERIFY(isTabShown(window.yearToolsPage));
        // The year message names plan year 105 and the listed year, and appears only in rows where
        // yearMessage is true.
        QCOMPARE(app.prompt().texts(),
                 yearMessage
                     ? QStringList{QStringLiteral("目前規劃年為105年，您取出的資料為") + year +
                                   QStringLiteral("年；\n\r因此僅有報表查詢功能，請確認!!")}
                     : QStringList());
        if (show1 == QLatin1String("kept")) {
            QVERIFY(!notice->isHidden());
            QCOMPARE(notice->text(), QStringLiteral("kept"));
        } else if (show1 == QLatin1String("hidden")) {
            QVERIFY(notice->isHidden());
            QCOMPARE(notice->text(), QString());
        } else {
            QVERIFY(!notice->isHidden());
            QCOMPARE(notice->text(),
                     QStringLiteral("課務組尚未開放維護權限，目前僅有報表查詢功能!!"));
        }
    }

    void emptyRoleGetsTheRestrictedTree() {
        AppFixture app;
        const auto person = AppFixture::accountWithRole(assistant);
        const QString ident = identOf(app, person.account);
        // Same extra membership row as the empty-role case of permissionRules, so the session's
        // user_is_admin is empty.
        app.sql(QStringLiteral("insert into redere_ro..prog_role_member (ident, role_ident, "
                               "user_ident) values (990, 4, %1)")
                    .arg(ident));
        QVERIFY(app.login(person.account));
        QCOMPARE(app.session().user_is_admin, QString());
        app.dm().clearStatementLog();
        listYear(app, QStringLiteral("105"));
        // An empty admin flag still gets the restricted query for the user's own ident: one
        // statement, assembled as in treeQueryText.
        QCOMPARE(foldedLog(app.dm()),
                 QStringList{folded(treeSelect.arg(QStringLiteral("105")) + QLatin1Char(' ') +
                                    treeRestriction.arg(ident, QStringLiteral("105")) +
                                    QLatin1Char(' ') + treeOrder)});
        // A college the assistant has no assignment for is absent, while an assigned class is
        // present.
        QVERIFY(!nodeOf(app, QStringLiteral("LA__105C0000")));
        QVERIFY(nodeOf(app, QStringLiteral("MAT_105B0001")));
    }

    void collegeTextReloadsTheDepartments_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("departments");
        // Blanks around the typed text are trimmed in the LIKE pattern, and departments list as
        // "class_id:name". A typed single quote is doubled in the statement, and that search
        // yields no departments and no message.
        QTest::newRow("part of a name") << QStringLiteral(" 理工 ") << QStringLiteral("理工")
                                        << QStringList{"SE__:理工學院", "CHE_:化學系",
                                                       "CSI_:資工系", "MAT_:數學系", "PHY_:物理系"};
        QTest::newRow("quote is doubled")
            << QStringLiteral("理'工") << QStringLiteral("理''工") << QStringList();
    }

    void collegeTextReloadsTheDepartments() {
        QFETCH(QString, typed);
        QFETCH(QString, pattern);
        QFETCH(QStringList, departments);
        AppFixture app;
        QVERIFY(app.loginAsAdmin());
        ContextPanel& panel = *app.window().contextPanel;
        app.dm().clearStatementLog();
        QLineEdit* edit = panel.login_college->lineEdit();
        edit->setText(typed);
        // QLineEdit::setText does not emit textEdited, so the signal is emitted explicitly to
        // reach the handler that reloads departments.
        act([edit, typed] { emit edit->textEdited(typed); });
        // Typing sends exactly one statement, the sub_class search with the pattern between %
        // signs.
        QCOMPARE(foldedLog(app.dm()),
                 QStringList{folded(QStringLiteral("select * from tavo_dbase..sub_class  where "
                                                   "college like '%") +
                                    pattern + QStringLiteral("%' order by dep_level, class_id"))});
        QCOMPARE(items(panel.login_dep), departments);
        QCOMPARE(app.prompt().texts(), QStringList());
    }

    void openingTheDepartmentListHidesTheMaintenanceTabs() {
        AppFixture app;
        QVERIFY(app.loginAsAdmin());
        listYear(app, QStringLiteral("105"));
        QTreeWidgetItem* unit = nodeOf(app, QStringLiteral("MAT_105B0001"));
        clickNode(app, unit);
        Tf_rule_bs& window = app.window();
        // The prerequisite tab is shown by hand, so its hiding by the popup can be observed.
        setTabShown(window.prereqPage, true);
        ContextPanel& panel = *window.contextPanel;
        // Opening the department list and closing it hides all four tabs, including the report
        // tab.
        panel.login_dep->showPopup();
        panel.login_dep->hidePopup();
        for (QWidget* page :
             {window.tabProgram, window.tabBs, static_cast<QWidget*>(window.reportPage),
              static_cast<QWidget*>(window.prereqPage)})
            QVERIFY(!isTabShown(page));
        // Clicking the unit again brings the program tab back, so the hiding lasts only until the
        // next unit click.
        clickNode(app, unit);
        QVERIFY(isTabShown(window.tabProgram));
    }
};

KEGUI_TEST_MAIN(ContextTest)
#include "tst_context.moc"

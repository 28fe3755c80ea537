// Changing a subject of a program: who may change which field, the subject,
// relation and change-log statements, and the copy of the relation values to
// the classes of a college's foundation program.
#include "login/loginpage.h"
#include "rules/subjectdetailpage.h"
#include "support/fixture.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "widgets/editpanel.h"
#include "widgets/stringgrid.h"

#include <QComboBox>
#include <QLineEdit>

using namespace kegui;
using namespace kegui::test;

namespace {

// Program ids chosen in cmb_program_id; modernPhysics is a subject sysno, not a program.
const QString pureMath = QStringLiteral("1150000004");
const QString coreMath = QStringLiteral("1150000003");
const QString foundation = QStringLiteral("1150000001");
const QString modernPhysics = QStringLiteral("1150000039"); // PH202, owned by PHY_

// Logs in as administrator, adds a MAT_ relation of the PHY_-owned subject to the core program,
// enters the unit, and only then drops the administrator flag when asked, so setup always runs
// with administrator rights.
class Sheet {
public:
    AppFixture fx;
    SubjectDetailPage* page = nullptr;

    explicit Sheet(bool admin, const QString& depyr = QStringLiteral("MAT_115B0001")) {
        page = fx.window().subjectDetailPage;
        QVERIFY(fx.loginAsAdmin());
        // The math department's core program also uses the physics
        // department's 近代物理.
        fx.sql(QStringLiteral(
            "insert into tavo_dbase..rule_program_relation (rule_year, dep_id, depyr_code, "
            "program_id, subject_sysno, subject_level, subject_seme, subject_must_sele, "
            "subject_seq) values (115, 'MAT_', 'MAT_115B0001', 1150000003, 1150000039, '二', "
            "'上', '選', 90)"));
        QVERIFY(fx.chooseUnit(depyr, QStringLiteral("115")));
        if (!admin)
            fx.session().user_is_admin = QStringLiteral("false");
    }

    void show(const QString& programId, const QString& name) {
        showSubject(fx, page, programId, name);
    }

    // The statements that changed rows, blanks folded.
    QStringList writes() {
        return sentStartingWith(fx.dm(), {QStringLiteral("update"), QStringLiteral("insert")});
    }

    // The keys of the shown row and of the login, put into an expected text.
    QString expand(const QString& text) {
        return folded(
            QString(text)
                .replace(QLatin1String("{rel}"), page->e_rel_ident->text())
                .replace(QLatin1String("{subj}"), page->e_subj_ident->text())
                .replace(QLatin1String("{sysno}"), page->e_subject_sysno->text())
                .replace(QLatin1String("{user}"), fx.session().user_ident)
                .replace(QLatin1String("{account}"), fx.window().loginPage->e_account->text()));
    }
};

// The Active Base colour tells an open field (white) from a locked one (255, 255, 210).
QColor base(const QWidget* field) {
    return field->palette().color(QPalette::Active, QPalette::Base);
}

// Opening of the change-log insert with action 'upd'; each expected row appends course code, name,
// English name and credit as 'old->new', or '' when that field did not change.
const QString logHead = QStringLiteral(
    "insert tavo_dbase..rule_subject_log (rule_year,subject_sysno,pre_user, pre_action,"
    "pre_subject_id, pre_name,pre_engname, pre_credit, create_date) values('115','{sysno}',"
    "'{account}','upd',");

} // namespace

class SubjectUpdateTest : public QObject {
    Q_OBJECT

private slots:
    // The statements by user and owner: an administrator changes the course
    // code and the agree count anywhere; a unit changes its own subject; a
    // subject of another unit keeps its row and only the relation changes.
    void statementsByUserAndOwner_data() {
        // expected lists every write in the order sent, with placeholders filled by Sheet::expand.
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("engname");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QStringList>("expected");
        // The administrator's values show the conversions: a quote is doubled, the English name is
        // trimmed and its ':' becomes '：', the full-width credit '４' becomes 4, and the agree
        // count is written; the subject update has no dep_id or depyr_code key.
        QTest::newRow("administrator")
            << true << pureMath << "實變函數論"
            << "實變'函數論"
            << " Real's: Analysis "
            << "４"
            << QStringList{
                   "update tavo_dbase..rule_subject with (rowlock) set subject_id='MA309', "
                   "subject_name='實變''函數論', subject_engname='Real''s： Analysis', "
                   "subject_credit=4, subject_eptype='', update_date=getdate() where "
                   "subject_sysno='{sysno}' and rule_year=115 and ident='{subj}'",
                   "update tavo_dbase..rule_program_relation with (rowlock) set "
                   "subject_level='三', subject_seme='下', subject_must_sele='選', "
                   "subject_agree_count='2', subject_note='舊名''實變：函數論', "
                   "update_date=getdate(), updater={user} where rule_year=115 and "
                   "dep_id='MAT_' and depyr_code='MAT_115B0001' and program_id='1150000004' and "
                   "ident ='{rel}'",
                   logHead + "'','實變函數論->實變''函數論','Real Analysis->Real''s： "
                             "Analysis','3->4',getdate())"};
        // A unit changing its own subject writes no course code and no agree count, and its
        // subject update is also keyed by dep_id and depyr_code.
        QTest::newRow("unit owns the subject")
            << false << pureMath << "數論導論"
            << "數論導論"
            << "Number Theory"
            << "2"
            << QStringList{
                   "update tavo_dbase..rule_subject with (rowlock) set subject_name='數論導論', "
                   "subject_engname='Number Theory', subject_credit=2, subject_eptype='', "
                   "update_date=getdate() where subject_sysno='{sysno}' and rule_year=115 and "
                   "dep_id='MAT_' and depyr_code='MAT_115B0001' and ident='{subj}'",
                   "update tavo_dbase..rule_program_relation with (rowlock) set "
                   "subject_level='四', subject_seme='下', subject_must_sele='選', "
                   "subject_note='舊名''實變：函數論', update_date=getdate(), updater={user} "
                   "where rule_year=115 and dep_id='MAT_' and depyr_code='MAT_115B0001' and "
                   "program_id='1150000004' and ident ='{rel}'",
                   logHead + "'','','Introduction to Number Theory->Number Theory','3->2',"
                             "getdate())"};
        // For another unit's subject no rule_subject update is sent; the relation still changes
        // and the log row has every field empty.
        QTest::newRow("subject of another unit")
            << false << coreMath << "近代物理"
            << "近代物理"
            << "Modern Physics"
            << "3"
            << QStringList{
                   "update tavo_dbase..rule_program_relation with (rowlock) set "
                   "subject_level='二', subject_seme='下', subject_must_sele='選', "
                   "subject_note='舊名''實變：函數論', update_date=getdate(), updater={user} "
                   "where rule_year=115 and dep_id='MAT_' and depyr_code='MAT_115B0001' and "
                   "program_id='1150000003' and ident ='{rel}'",
                   logHead + "'','','','',getdate())"};
    }
    void statementsByUserAndOwner() {
        QFETCH(bool, admin);
        QFETCH(QString, program);
        QFETCH(QString, subject);
        QFETCH(QString, name);
        QFETCH(QString, engname);
        QFETCH(QString, credit);
        QFETCH(QStringList, expected);
        Sheet sheet(admin);
        sheet.show(program, subject);
        SubjectDetailPage& page = *sheet.page;
        const QString rel = page.e_rel_ident->text();
        const QString agree = sheet.fx.scalar(
            QStringLiteral("select subject_agree_count from tavo_dbase..rule_program_relation "
                           "where ident=") +
            rel);
        click(page.det_btn_upd);
        QCOMPARE(page.det_mode(), 2);
        // Only what the user may change is typed.
        if (!EditPanel::isClosed(page.e_subject_name))
            page.e_subject_name->setText(name);
        page.e_subject_engname->setText(engname);
        if (!EditPanel::isClosed(page.e_subject_credit))
            page.e_subject_credit->setText(credit);
        // Semester is picked by text; agree-count index 1 is the entry the administrator case
        // expects to store as '2'.
        page.e_subject_seme->setCurrentIndex(page.e_subject_seme->findText(QStringLiteral("下")));
        page.e_subject_agree_count->setCurrentIndex(1);
        page.e_subject_note->setText(QStringLiteral("舊名'實變:函數論"));
        // Clearing here leaves only the confirmation's prompt and writes to compare.
        sheet.fx.prompt().clear();
        sheet.fx.dm().clearStatementLog();
        click(page.det_btn_sure);

        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"修改完成!!"}));
        QStringList want;
        for (const QString& text : expected)
            want << sheet.expand(text);
        QCOMPARE(sheet.writes(), want);
        QCOMPARE(sheet.fx.scalar(QStringLiteral("select subject_seme from "
                                                "tavo_dbase..rule_program_relation where ident=") +
                                 rel),
                 QStringLiteral("下"));
        // An ordinary user leaves the agree count as it was.
        QCOMPARE(sheet.fx.scalar(QStringLiteral("select subject_agree_count from "
                                                "tavo_dbase..rule_program_relation where ident=") +
                                 rel),
                 admin ? QStringLiteral("2") : agree);
        // One log row for the sysno, which relies on the fixture starting with none.
        QCOMPARE(sheet.fx.scalar(QStringLiteral("select count(*) from tavo_dbase..rule_subject_log "
                                                "where subject_sysno=") +
                                 page.e_subject_sysno->text()),
                 QStringLiteral("1"));
        // The panel shows the changed row, at rest.
        QCOMPARE(page.e_rel_ident->text(), rel);
        QCOMPARE(page.e_subject_seme->currentText(), QStringLiteral("下"));
        QCOMPARE(page.det_mode(), 0);
        QVERIFY(EditPanel::isClosed(page.e_subject_name));
        QVERIFY(EditPanel::isClosed(page.e_subject_id));
        QVERIFY(page.det_btn_upd->isEnabled());
    }

    // Which subject fields open when an update starts, the notice the user
    // gets, and whether the unit owns the subject.
    void fieldsOpenByUserAndOwner_data() {
        // withoutCode clears the course code first; message is the notice on entering update
        // (empty for none); owned is the det_subject_owned value expected after update starts.
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("withoutCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QStringList>("locked");
        QTest::addColumn<QString>("owned");
        QTest::newRow("ordinary, course code")
            << false << pureMath << "實變函數論" << false
            << "此科目已開過課，科目代碼、學分欄位不得修改，若要修改，請洽課務組!!\n\r其餘欄位可自"
               "行修改!!"
            << QStringList{"e_subject_name", "e_subject_engname"}
            << QStringList{"e_subject_id", "e_subject_credit"} << "true";
        QTest::newRow("ordinary, own subject without code")
            << false << pureMath << "數論導論" << false << ""
            << QStringList{"e_subject_name", "e_subject_engname", "e_subject_credit"}
            << QStringList{} << "true";
        QTest::newRow("ordinary, shared subject without code")
            << false << coreMath << "近代物理" << true
            << "此科目有多系所共同使用(overlap)，科目代碼、科目名稱、學分三欄位由『物理學系學士班』"
               "有維護權，其餘欄位皆可自行修改，有任何問題，請參考overlap資料或洽課務組!!"
            << QStringList{"e_subject_engname"}
            << QStringList{"e_subject_id", "e_subject_name", "e_subject_credit"} << "false";
        QTest::newRow("administrator") << true << coreMath << "近代物理" << false << ""
                                       << QStringList{"e_subject_id", "e_subject_name",
                                                      "e_subject_engname", "e_subject_credit"}
                                       << QStringList{} << "unchanged";
    }
    void fieldsOpenByUserAndOwner() {
        QFETCH(bool, admin);
        QFETCH(QString, program);
        QFETCH(QString, subject);
        QFETCH(bool, withoutCode);
        QFETCH(QString, message);
        QFETCH(QStringList, open);
        QFETCH(QStringList, locked);
        QFETCH(QString, owned);
        Sheet sheet(admin);
        if (withoutCode)
            sheet.fx.sql(QStringLiteral("update tavo_dbase..rule_subject set subject_id='' where "
                                        "subject_sysno=") +
                         modernPhysics);
        sheet.show(program, subject);
        // Set after showing the row so the test sees whether starting the update writes the flag;
        // the administrator row expects it left as "unchanged".
        sheet.fx.session().det_subject_owned = QStringLiteral("unchanged");
        SubjectDetailPage& page = *sheet.page;
        click(page.det_btn_upd);
        QCOMPARE(page.det_mode(), 2);
        QCOMPARE(sheet.fx.prompt().texts(),
                 message.isEmpty() ? QStringList() : QStringList{message});
        // Locked fields show this pale yellow base; open ones show white.
        const QColor yellow(255, 255, 210);
        for (const QString& name : open) {
            auto* field = sheet.fx.find<QLineEdit>(name);
            QVERIFY2(!EditPanel::isClosed(field), qPrintable(name));
            QCOMPARE(base(field), QColor(Qt::white));
        }
        for (const QString& name : locked) {
            auto* field = sheet.fx.find<QLineEdit>(name);
            QVERIFY2(EditPanel::isClosed(field), qPrintable(name));
            QCOMPARE(base(field), yellow);
        }
        // A unit never types a course code; its own subject shows the field white.
        if (!admin) {
            QVERIFY(EditPanel::isClosed(page.e_subject_id));
            QVERIFY(!page.e_subject_agree_count->isEnabled());
        }
        QCOMPARE(sheet.fx.session().det_subject_owned, owned);
        // The relation values are open to everyone.
        QVERIFY(page.e_subject_seme->isEnabled());
        QVERIFY(!EditPanel::isClosed(page.e_subject_note));
        QVERIFY(page.btn_subject_use->isHidden()); // not a foundation program
        QVERIFY(!page.btn_pre_subj->isHidden());
    }

    void refusals() {
        Sheet sheet(true);
        SubjectDetailPage& page = *sheet.page;
        sheet.show(coreMath, QStringLiteral("近代物理"));
        // found "false" gives the no-row prompt and leaves the page at rest.
        page.panel->found = QStringLiteral("false");
        click(page.det_btn_upd);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"目前無修改資料!!"}));
        QCOMPARE(page.det_mode(), 0);

        // A department's administrator does not change the college's rows either.
        sheet.fx.prompt().clear();
        page.panel->found = QStringLiteral("true");
        // Though the session is an administrator's, sameUnit "false" still refuses the update.
        page.panel->sameUnit = QStringLiteral("false");
        click(page.det_btn_upd);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"此筆資料只有『院』才有權限修改!!"}));
        QCOMPARE(page.det_mode(), 0);
        QVERIFY(page.det_btn_upd->isEnabled());

        // A failed check keeps the update and the typed values; nothing is written.
        page.panel->sameUnit = QStringLiteral("true");
        click(page.det_btn_upd);
        page.e_subject_name->setText(QStringLiteral("改名"));
        // An English name of one blank counts as empty: the check fails with the prompt for it,
        // mode stays 2 and nothing is written.
        page.e_subject_engname->setText(QStringLiteral(" "));
        sheet.fx.prompt().clear();
        sheet.fx.dm().clearStatementLog();
        click(page.det_btn_sure);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"請填寫『科目英文名稱』!!"}));
        QCOMPARE(page.det_mode(), 2);
        QVERIFY(sheet.writes().isEmpty());

        // Abandoning puts the stored row back.
        click(page.det_btn_cls);
        QCOMPARE(page.e_subject_name->text(), QStringLiteral("近代物理"));
        QCOMPARE(page.e_subject_engname->text(), QStringLiteral("Modern Physics"));
        QCOMPARE(page.det_mode(), 0);
        QVERIFY(EditPanel::isClosed(page.e_subject_name));
        QVERIFY(sheet.writes().isEmpty());
    }

    // A college with a category list shows a subject's stored category, and
    // an update that changes nothing stores nothing different.
    void unchangedUpdateKeepsTheCategory() {
        // A CE__ program with program_type_id '1' shows the category panel.
        Sheet sheet(true, QStringLiteral("CE__115B0001"));
        SubjectDetailPage& page = *sheet.page;
        chooseEntry(page.cmb_program_id,
                    sheet.fx.scalar(QStringLiteral(
                        "select program_id from tavo_dbase..rule_program_basic where "
                        "depyr_code='CE__115B0001' and program_type_id='1'")));
        QVERIFY(!page.panel_subj_eptype->isHidden());
        const QString subject =
            QStringLiteral(
                "select subject_id, subject_name, subject_engname, subject_credit, subject_eptype "
                "from tavo_dbase..rule_subject where subject_sysno=") +
            page.e_subject_sysno->text();
        // value() returns an empty default on a missing row, so an absent category fails the check
        // instead of crashing.
        const QList<QVariantList> before = sheet.fx.sql(subject).rows;
        const QString category = before.value(0).value(4).toString();
        QVERIFY(!category.isEmpty());
        QCOMPARE(page.e_subject_eptype->currentText(), category);

        sheet.fx.prompt().clear();
        click(page.det_btn_upd);
        click(page.det_btn_sure);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"修改完成!!"}));
        // An update with nothing typed leaves every stored subject field, category included, as it
        // was.
        QCOMPARE(sheet.fx.sql(subject).rows, before);
        QCOMPARE(page.e_subject_eptype->currentText(), category);
    }

    // A relation row that never had an agree count keeps none when an
    // administrator changes another field; a count chosen is stored.
    void agreeCountOfARowWithoutOne_data() {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("left empty") << "";
        QTest::newRow("chosen") << "3";
    }
    void agreeCountOfARowWithoutOne() {
        QFETCH(QString, chosen);
        Sheet sheet(true);
        // Clears the agree count on every MAT_ relation row, so the combo shows an empty entry.
        sheet.fx.sql(QStringLiteral("update tavo_dbase..rule_program_relation set "
                                    "subject_agree_count=NULL where depyr_code='MAT_115B0001'"));
        sheet.show(pureMath, QStringLiteral("實變函數論"));
        SubjectDetailPage& page = *sheet.page;
        QCOMPARE(page.e_subject_agree_count->currentText(), QString());
        const QString rel = page.e_rel_ident->text();
        click(page.det_btn_upd);
        QVERIFY(page.e_subject_agree_count->isEnabled());
        page.e_subject_note->setText(QStringLiteral("改"));
        // The empty case leaves the blank entry selected and changes only the note.
        if (!chosen.isEmpty())
            page.e_subject_agree_count->setCurrentIndex(
                page.e_subject_agree_count->findText(chosen));
        click(page.det_btn_sure);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"修改完成!!"}));
        const ResultSet stored =
            sheet.fx.sql(QStringLiteral("select subject_note, subject_agree_count from "
                                        "tavo_dbase..rule_program_relation where ident=") +
                         rel);
        QCOMPARE(stored.rows.value(0).value(0).toString(), QStringLiteral("改"));
        // Left empty must store NULL, not an empty string; a chosen count must be stored as that
        // text.
        QCOMPARE(stored.rows.value(0).value(1).isNull(), chosen.isEmpty());
        QCOMPARE(stored.rows.value(0).value(1).toString(), chosen);
        QCOMPARE(page.e_subject_agree_count->currentText(), chosen);
    }

    // A college's foundation program: every class with exactly one row of the
    // subject takes the new values, without the agree count or the updater.
    void foundationReachesItsClasses() {
        // The SE__ college row of 微積分(一) is updated, and the change is copied to its classes.
        Sheet sheet(true, QStringLiteral("SE__115B0001"));
        const QString sysno = sheet.fx.scalar(QStringLiteral(
            "select subject_sysno from tavo_dbase..rule_subject where rule_year=115 and "
            "subject_name='微積分(一)'"));
        // The chemistry class holds the subject twice and is left alone.
        sheet.fx.sql(QStringLiteral("insert into tavo_dbase..rule_program_relation (rule_year, "
                                    "dep_id, depyr_code, program_id, subject_sysno, "
                                    "subject_level, subject_seme, subject_must_sele, subject_seq) "
                                    "values (115, 'CHE_', 'CHE_115B0001', 1150000001, ") +
                     sysno + QStringLiteral(", '一', '上', '必', 95)"));
        sheet.show(foundation, QStringLiteral("微積分(一)"));
        SubjectDetailPage& page = *sheet.page;
        click(page.det_btn_upd);
        QVERIFY(!page.btn_subject_use->isHidden());
        page.e_subject_seme->setCurrentIndex(page.e_subject_seme->findText(QStringLiteral("下")));
        page.e_subject_agree_count->setCurrentIndex(2);
        sheet.fx.prompt().clear();
        sheet.fx.dm().clearStatementLog();
        click(page.det_btn_sure);
        QCOMPARE(sheet.fx.prompt().texts(), QStringList({"修改完成!!"}));

        QStringList classes;
        // Class statements quote the year (rule_year='115'), while the college's own relation
        // update uses rule_year=115 unquoted, so this text picks out only the class updates.
        for (const QString& sql : sheet.writes())
            if (sql.contains(QLatin1String("update_date=getdate() where rule_year='115'")))
                classes << sql;
        // Three classes take the change, MAT_, PHY_ and CSI_, the CSI_ statement first; CHE_,
        // holding two rows, gets none.
        QCOMPARE(classes.size(), 3);
        QCOMPARE(classes.first(),
                 folded(QStringLiteral(
                            "update tavo_dbase..rule_program_relation with (rowlock) set "
                            "subject_level='一', subject_seme='下', subject_must_sele='必', "
                            "subject_note='', update_date=getdate() where rule_year='115' and "
                            "program_id='1150000001' and dep_id='CSI_' and "
                            "depyr_code='CSI_115G0101' and subject_sysno='") +
                        sysno + QStringLiteral("'")));
        // Rows of the subject in a unit that match `condition`.
        const auto rows = [&](const QString& depyr, const QString& condition) {
            // Counts the subject's rows in one unit of the foundation program that also meet the
            // extra condition, returned as text.
            return sheet.fx.scalar(
                QStringLiteral("select count(*) from tavo_dbase..rule_program_relation where "
                               "depyr_code='%1' and program_id=1150000001 and subject_sysno=%2 "
                               "and %3")
                    .arg(depyr, sysno, condition));
        };
        // Each single-row class takes the new semester, and its updater stays null because the
        // class statement sets none.
        for (const char* depyr : {"MAT_115B0001", "PHY_115B0001", "CSI_115G0101"})
            QCOMPARE(
                rows(QLatin1String(depyr), QStringLiteral("subject_seme='下' and updater is null")),
                QStringLiteral("1"));
        // Both CHE_ rows keep the old semester.
        QCOMPARE(rows(QStringLiteral("CHE_115B0001"), QStringLiteral("subject_seme='上'")),
                 QStringLiteral("2"));
        // Only the college's own row stores the agree count (index 2 gives 3) and an updater.
        QCOMPARE(rows(QStringLiteral("SE__115B0001"),
                      QStringLiteral("subject_seme='下' and subject_agree_count=3 and "
                                     "updater is not null")),
                 QStringLiteral("1"));
    }
};

KEGUI_TEST_MAIN(SubjectUpdateTest)
#include "tst_subjectdetail_update.moc"

// The embedded database: what the demo holds (read in T-SQL through the
// bridge), the login verdicts of its accounts, and how a folder is made.
#include "data/backendfactory.h"
#include "data/dberror.h"
#include "data/dm.h"
#include "data/embeddedbackend.h"
#include "data/embeddeddb.h"
#include "data/embeddedlogins.h"
#include "data/tsql/bridge.h"
#include "support/harness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace kegui;

namespace {

// The first row's first value of a T-SQL query, as text.
QString firstValue(tsql::Bridge& bridge, const QString& tsql) {
    // Returns "<no row>" when the result has no row or its first row has no columns. A missing row
    // then fails the comparison with a readable value instead of indexing an empty list.
    const ResultSet result = bridge.run(tsql);
    if (result.rows.isEmpty() || result.rows.first().isEmpty())
        return QStringLiteral("<no row>");
    return result.rows.first().first().toString();
}

// Makes the demo database in `dir`; an empty password gives each account its own.
QList<embedded::DemoAccount> createDemo(const QString& dir, const QString& password) {
    // Asks for the demo content. The returned list holds the accounts made, which the tests check
    // against the password passed in.
    embedded::CreateOptions options;
    options.content = embedded::Content::Demo;
    options.password = password;
    return embedded::createDatabase(dir, options);
}

} // namespace

// The demo is built once, in initTestCase, and shared. Other tests that make databases use their
// own subfolders of the same root; the only exception is the check that making one in the demo
// folder is refused.
class EmbeddedTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_demo;
    QString m_password;
    QList<embedded::DemoAccount> m_accounts;

private slots:
    // A freshly generated password goes to every demo account so the tests can log in with it. The
    // root must be valid before any folder is made in it.
    void initTestCase() {
        QVERIFY(m_root.isValid());
        m_demo = m_root.filePath(QStringLiteral("demo"));
        m_password = embedded::generatePassword();
        m_accounts = createDemo(m_demo, m_password);
    }

    // Each row pairs a T-SQL statement with the text of the first value it returns. The statements
    // use database..table names in mixed case and EXEC of procedures, so they also exercise those
    // forms in the bridge.
    void demoHasItsContent_data() {
        QTest::addColumn<QString>("tsql");
        QTest::addColumn<QString>("expected");
        // The rows are built from UTF-8 literals so the non-ASCII names and values convert
        // correctly.
        const auto row = [](const char* name, const char* tsql, const char* expected) {
            QTest::newRow(name) << QString::fromUtf8(tsql) << QString::fromUtf8(expected);
        };
        // SELECT * is expected to return the item name as its first value, so ITEM_NAME must be
        // the table's first column.
        row("version",
            "SELECT * FROM TAVO_DBASE..SUBJSELE_CONFIG WHERE ITEM_NAME = '一般學程課規程式版本'",
            "一般學程課規程式版本");
        row("version value",
            "SELECT ITEM_VALUE FROM TAVO_DBASE..SUBJSELE_CONFIG WHERE ITEM_NAME = "
            "'一般學程課規程式版本'",
            "1.0.6.11");
        row("planning year",
            "SELECT ITEM_VALUE FROM TAVO_DBASE..SUBJSELE_CONFIG WHERE ITEM_NAME = "
            "'學程課規規劃學年'",
            "115");
        row("planning control",
            "SELECT ITEM_VALUE FROM TAVO_DBASE..SUBJSELE_CONFIG WHERE ITEM_NAME = "
            "'學程課規規劃控制'",
            "ON");
        row("lowest graduation credits",
            "SELECT ITEM_VALUE FROM TAVO_DBASE..SUBJSELE_CONFIG WHERE ITEM_NAME = "
            "'學程課規最低畢業學分設定'",
            "128");
        // Counts the matching id-name pairs, so 4 means each of the four pairs is found once.
        row("program types",
            "select count(*) as n from tavo_dbase..rule_program_type where "
            "(program_type_id='1' and program_type_name='基礎學程') or (program_type_id='2' and "
            "program_type_name='核心學程') or (program_type_id='3' and "
            "program_type_name='專業選修學程') or (program_type_id='4' and "
            "program_type_name='跨領域學程')",
            "4");
        row("first year", "select min(YEAR) as y from academic..tbZT_DEPYEAR", "96");
        row("last year", "select max(YEAR) as y from academic..tbZT_DEPYEAR", "115");
        row("university",
            "select dep_name from academic..tbZT_DEPYEAR where d_type='X' and year=115",
            "國立翠峰大學");
        row("foundation program of 理工學院",
            "select p.program_type_id from tavo_dbase..rule_program_basic p join "
            "academic..tbZT_DEPYEAR c on c.depyr_code=p.depyr_code join academic..tbZT_DEPYEAR d "
            "on c.parent=d.depyr_id where d.dep_name='理工學院' and d.d_type='C' and "
            "p.rule_year=115 and p.program_name='基礎科學學程'",
            "1");
        row("short names",
            "select count(*) as n from tavo_dbase..sub_class where short_name in "
            "('運休系','臨諮系','歷史系','經濟系')",
            "4");
        // Counting distinct d_type among B and G gives 2 only when both kinds have a year-115 row
        // with aa_flag 2.
        row("classes of type B and G",
            "select count(distinct d_type) as n from academic..tbZT_DEPYEAR where year=115 and "
            "d_type in ('B','G') and aa_flag='2'",
            "2");
        row("one unit with s1_class IS",
            "select count(*) as n from academic..tbZT_DEPYEAR where year=115 and s1_class='IS'",
            "1");
        row("unit-year traces",
            "select count(*) as n from academic..tbZT_depyr_year_trace where yeara=115 and "
            "depyr_codea='MAT_115B0001'",
            "20");
        row("has left", "select p_status from redere_ro..user_data where u_id='chienkuo'", "0");
        row("administrator", "exec REDERE_RO..tavo_role_query 0,1001", "課務組");
        row("assistant", "exec REDERE_RO..tavo_role_query 0,1002", "課務系統使用人員");
        // Follows role to role member to member units for user ident 1002 in year 115; 16 rows are
        // expected.
        row("assistant's units",
            "select count(*) as n from redere_ro..prog_role pr join redere_ro..prog_role_member "
            "prm on prm.role_ident=pr.ident join redere_ro..prog_member_depyr pmd on "
            "pmd.member_ident=prm.ident where pr.ver_ident=0 and "
            "pr.role_name='課務系統使用人員' and prm.user_ident='1002' and pmd.year='115'",
            "16");
        row("programs of a department",
            "select count(*) as n from tavo_dbase..rule_program_basic where rule_year='115' and "
            "dep_id='MAT_' and depyr_code='MAT_115B0001'",
            "4");
        row("subjects of a program",
            "select count(*) as n from tavo_dbase..rule_program_relation r join "
            "tavo_dbase..rule_program_basic p on p.program_id=r.program_id where "
            "p.program_name='數學核心學程' and r.rule_year=115",
            "8");
        row("prerequisites",
            "select count(*) as n from tavo_dbase..rule_subject_previous where rule_year=115 and "
            "dep_id='MAT_'",
            "7");
        // Packs both numbers into one value as program_n*10+program_m. For example, 32 means N is
        // 3 and M is 2, as long as M is a single digit.
        row("program N-choose-M",
            "select program_n*10+program_m as nm from tavo_dbase..rule_program_selmas where "
            "rule_year=115 and dep_id='MAT_'",
            "32");
        row("subject N-choose-M",
            "select count(*) as n from tavo_dbase..rule_subject_selmas where rule_year=115 and "
            "dep_id='MAT_'",
            "2");
        row("subject groups",
            "select count(*) as n from tavo_dbase..rule_subject_group where rule_year=115 and "
            "dep_id='MAT_'",
            "3");
        row("applicable departments",
            "select count(*) as n from tavo_dbase..rule_college_use where rule_year=115 and "
            "college_id='SE__'",
            "4");
        row("required-subject departments",
            "select count(*) as n from tavo_dbase..rule_program_subject_use where rule_year=115",
            "5");
        // Joins a year-115 program to the program its program_dna names; that program has to
        // belong to rule year 114.
        row("lineage",
            "select b.rule_year from tavo_dbase..rule_program_basic a join "
            "tavo_dbase..rule_program_basic b on a.program_dna=b.program_id where "
            "a.rule_year=115 and a.program_name='數學核心學程'",
            "114");
        row("rule basic data",
            "select graduate_credit from tavo_dbase..rule_basic_definition where rule_year=115 "
            "and depyr_code='HIS_115B0001'",
            "128");
    }
    // Each row opens its own data connection to the demo folder and runs its statement through a
    // fresh bridge over that connection.
    void demoHasItsContent() {
        QFETCH(QString, tsql);
        QFETCH(QString, expected);
        const embedded::SqliteHandle db = embedded::openDataConnection(m_demo);
        tsql::Bridge bridge(db.get());
        QCOMPARE(firstValue(bridge, tsql), expected);
    }

    // Every returned account carries the one password given at creation. The text shown to the
    // user includes that password and the passwd command. The logins file keeps only an argon2id
    // hash, which does not contain the password.
    void demoAccountsAreListedOnce() {
        QStringList names;
        for (const embedded::DemoAccount& account : m_accounts) {
            names << account.account;
            QCOMPARE(account.password, m_password);
        }
        for (const char* name : {"meiling", "chihming", "chienkuo"})
            QVERIFY2(names.contains(QLatin1String(name)), name);
        const QString text = embedded::describeAccounts(m_demo, m_accounts);
        QVERIFY(text.contains(m_password));
        QVERIFY(text.contains(QStringLiteral("kegui-sql passwd")));
        // No password in the clear beside the data.
        const QString hash = embedded::LoginStore(embedded::loginsFile(m_demo))
                                 .storedHash(QStringLiteral("meiling"));
        QVERIFY(hash.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(!hash.contains(m_password));
    }

    // Two demos made separately with the same password must hold identical program rows. The
    // digest sums ids and program_dna links and takes the greatest create_date and name, so any
    // varying id or stamp in the content would make the rows differ.
    void demoIsDeterministic() {
        const QString other = m_root.filePath(QStringLiteral("again"));
        createDemo(other, m_password);
        const QString digest =
            QStringLiteral("select count(*) as n, sum(program_id) as ids, sum(program_dna) as dna, "
                           "max(create_date) as stamp, max(program_name) as name from "
                           "tavo_dbase..rule_program_basic");
        const embedded::SqliteHandle a = embedded::openDataConnection(m_demo);
        const embedded::SqliteHandle b = embedded::openDataConnection(other);
        tsql::Bridge first(a.get());
        tsql::Bridge second(b.get());
        QCOMPARE(first.run(digest).rows, second.run(digest).rows);
    }

    // Account names match in any case. A wrong password, an unknown name or an empty name must all
    // be refused.
    void loginVerdicts_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<bool>("verdict");
        QTest::newRow("administrator") << QStringLiteral("meiling") << true << true;
        QTest::newRow("account in other case") << QStringLiteral("MeiLing") << true << true;
        QTest::newRow("wrong password") << QStringLiteral("meiling") << false << false;
        QTest::newRow("unknown account") << QStringLiteral("nobody") << true << false;
        QTest::newRow("empty account") << QString() << true << false;
    }
    // The spy is attached before the backend moves into TDM, while the raw pointer is still at
    // hand. A refusal must come from exactly one loginAttempt(false), and queries must then throw.
    // An accepted login reads the user table and closes.
    void loginVerdicts() {
        QFETCH(QString, account);
        QFETCH(bool, rightPassword);
        QFETCH(bool, verdict);
        auto backend = std::make_unique<EmbeddedBackend>(m_demo);
        QSignalSpy verdicts(backend.get(), &Backend::loginAttempt);
        TDM dm(std::move(backend));
        const bool connected =
            dm.LoginToServer(account, rightPassword ? m_password : QStringLiteral("Wrong2Pass"));
        QCOMPARE(connected, verdict);
        QCOMPARE(dm.isConnected(), verdict);
        if (!verdict) {
            // Refused by the backend's verdict, not by the wait running out.
            QCOMPARE(verdicts.count(), 1);
            QCOMPARE(verdicts.first().first().toBool(), false);
            QVERIFY(!dm.loginVerdict());
            QVERIFY_THROWS_EXCEPTION(DbError, dm.runQuery(dm.q_tmp, QStringLiteral("select 1")));
            return;
        }
        dm.runQuery(dm.q_tmp, QStringLiteral("SELECT ident,account,u_id,p_status,p_cname FROM "
                                             "redere_ro..user_data WHERE u_id='meiling'"));
        QCOMPARE(dm.q_tmp.fieldText(QStringLiteral("p_cname")), QStringLiteral("陳美玲"));
        dm.closeConnection();
        QVERIFY(!dm.isConnected());
    }

    // In these rows, "embedded" and "remote" always make a backend, "odbc" makes one only with a
    // connection string, and an unknown name throws DbError.
    void siteSettingsChooseTheBackend_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<QString>("odbc");
        QTest::addColumn<QString>("made"); // class name, or empty for a refusal
        QTest::newRow("embedded") << QStringLiteral("embedded") << QStringLiteral("/data/x")
                                  << QString() << QStringLiteral("kegui::EmbeddedBackend");
        QTest::newRow("odbc") << QStringLiteral("odbc") << QString() << QStringLiteral("DSN=kegui")
                              << QStringLiteral("kegui::OdbcBackend");
        QTest::newRow("odbc without connection")
            << QStringLiteral("odbc") << QString() << QString() << QString();
        QTest::newRow("remote") << QStringLiteral("remote") << QString() << QString()
                                << QStringLiteral("kegui::RemoteBackend");
        QTest::newRow("unknown") << QStringLiteral("ftp") << QString() << QString() << QString();
    }
    void siteSettingsChooseTheBackend() {
        QFETCH(QString, backend);
        QFETCH(QString, dir);
        QFETCH(QString, odbc);
        QFETCH(QString, made);
        SiteSettings site;
        site.backend = backend;
        site.databaseDir = dir;
        site.odbcConnectionString = odbc;
        if (made.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(DbError, createBackend(site));
            return;
        }
        const std::unique_ptr<Backend> made_ = createBackend(site);
        // Comparing the meta-object class name needs each backend to be a QObject with Q_OBJECT
        // inside kegui. For an embedded backend, the folder setting must come through unchanged.
        QCOMPARE(QString::fromLatin1(made_->metaObject()->className()), made);
        if (const auto* embedded = qobject_cast<const EmbeddedBackend*>(made_.get()))
            QCOMPARE(embedded->databaseDir(), dir);
    }

    // A default SiteSettings has to give an embedded backend whose folder is the default data
    // folder.
    void emptyFolderSettingMeansTheUsersDataFolder() {
        SiteSettings site;
        const std::unique_ptr<Backend> backend = createBackend(site);
        QCOMPARE(qobject_cast<EmbeddedBackend*>(backend.get())->databaseDir(),
                 SiteSettings::defaultDatabaseDir());
    }

    // No refused login: the cause is told, and nothing is made.
    void folderWithoutDatabaseCannotBeOpened() {
        const QString dir = m_root.filePath(QStringLiteral("none"));
        TDM dm(std::make_unique<EmbeddedBackend>(dir));
        // The catch is needed because the message prefix is checked. QFAIL runs if LoginToServer
        // returns at all, whether true or false.
        try {
            dm.LoginToServer(QStringLiteral("meiling"), m_password);
            QFAIL("a login into a missing database");
        } catch (const DbError& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("資料庫無法開啟：")),
                     qPrintable(error.message()));
        }
        QVERIFY(!dm.isConnected());
        QVERIFY(!QFileInfo::exists(dir));
    }

    void folderWithDatabaseIsRefused() {
        // Creating over an existing database throws. The following login with the original
        // password shows the accounts were not replaced.
        QVERIFY_THROWS_EXCEPTION(DbError, createDemo(m_demo, QString()));
        // What was there is untouched.
        TDM dm(std::make_unique<EmbeddedBackend>(m_demo));
        QVERIFY(dm.LoginToServer(QStringLiteral("meiling"), m_password));
    }

    // An apostrophe in the password makes creation throw. Afterwards no database may be reported
    // and no file may remain in the folder, so whatever creation had written by then must be gone.
    void failedCreationLeavesNoDatabase() {
        const QString dir = m_root.filePath(QStringLiteral("unsafe"));
        // The login screen would refuse this password.
        QVERIFY_THROWS_EXCEPTION(DbError, createDemo(dir, QStringLiteral("it's")));
        QVERIFY(!embedded::hasDatabase(dir));
        QVERIFY(QDir(dir).entryList(QDir::Files).isEmpty());
    }

    // A database is made only in a new or empty folder: a file already there
    // is named, and neither adopted, written into nor removed.
    void creationTakesOnlyAnEmptyFolder_data() {
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("password"); // "it's" makes a creation fail late
        QTest::newRow("a main.db of its own") << "main.db" << m_password;
        QTest::newRow("a main.db of its own, creation failing") << "main.db"
                                                                << "it's";
        QTest::newRow("a note") << "notes.txt" << m_password;
    }
    // Each row gets its own folder named from its data tag, holding one file of known bytes.
    // Creation must throw with that file's name in the message. Afterwards the folder must list
    // only that file, hidden entries included, with its bytes unchanged, even when creation fails
    // late.
    void creationTakesOnlyAnEmptyFolder() {
        QFETCH(QString, present);
        QFETCH(QString, password);
        // The data tag makes the name, for example "taken-a note".
        const QDir folder(m_root.filePath(QStringLiteral("taken-%1").arg(QTest::currentDataTag())));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        QFile file(folder.filePath(present));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept as it was");
        file.close();

        try {
            createDemo(folder.path(), password);
            QFAIL("a database was made beside another file");
        } catch (const DbError& error) {
            QVERIFY2(error.message().contains(present), qPrintable(error.message()));
        }
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{present});
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept as it was"));
    }

    // Changing one account's password accepts the new one and rejects the old for that account
    // only; the other accounts keep the creation password. A password containing "=" is refused
    // with DbError.
    void passwordCanBeChanged() {
        const QString dir = m_root.filePath(QStringLiteral("passwd"));
        createDemo(dir, m_password);
        const QString fresh = embedded::generatePassword();
        embedded::setLoginPassword(dir, QStringLiteral("chihming"), fresh);
        const embedded::LoginStore logins(embedded::loginsFile(dir));
        QVERIFY(logins.verify(QStringLiteral("chihming"), fresh));
        QVERIFY(!logins.verify(QStringLiteral("chihming"), m_password));
        QVERIFY(logins.verify(QStringLiteral("meiling"), m_password));
        QVERIFY_THROWS_EXCEPTION(DbError, embedded::setLoginPassword(dir, QStringLiteral("meiling"),
                                                                     QStringLiteral("a=b")));
    }
};

KEGUI_TEST_MAIN(EmbeddedTest)
#include "tst_embedded.moc"

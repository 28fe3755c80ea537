// The data module over ODBC. SQL Server is not at hand in tests, so the
// backend talks to the SQLite ODBC driver: what is checked is the ODBC path
// (connect, statement text passed through, rows, NULLs, long texts, errors).
#include "data/dberror.h"
#include "data/dm.h"
#include "data/odbcbackend.h"
#include "support/harness.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace kegui;

// Every connecting test uses an SQLite file inside the temporary directory, reached through a
// driver connection string, so no server is needed. The file is removed along with the directory
// when the test object goes.
class DmOdbcTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;

    QString site() const {
        return QStringLiteral("Driver={SQLite3};Database=") +
               m_root.filePath(QStringLiteral("odbc.db"));
    }

private slots:
    // connectionText appends UID and PWD wrapped in braces, adding a semicolon first when the site
    // text lacks one. A closing brace inside a value is doubled, so "x};DSN={other" stays one
    // password instead of adding a DSN attribute. An empty user and password add nothing, keeping
    // the site's own UID.
    void credentialsAreBraced_data() {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QStringLiteral("DSN=kegui;") << QStringLiteral("meiling")
                               << QStringLiteral("pw")
                               << QStringLiteral("DSN=kegui;UID={meiling};PWD={pw};");
        QTest::newRow("no trailing semicolon")
            << QStringLiteral("DSN=kegui") << QStringLiteral("a") << QStringLiteral("b")
            << QStringLiteral("DSN=kegui;UID={a};PWD={b};");
        QTest::newRow("password that tries to add an attribute")
            << QStringLiteral("DSN=kegui") << QStringLiteral("a") << QStringLiteral("x};DSN={other")
            << QStringLiteral("DSN=kegui;UID={a};PWD={x}};DSN={other};");
        QTest::newRow("no login: the site's own credential")
            << QStringLiteral("DSN=kegui;UID=srv;") << QString() << QString()
            << QStringLiteral("DSN=kegui;UID=srv;");
    }
    void credentialsAreBraced() {
        QFETCH(QString, site);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        QCOMPARE(OdbcBackend::connectionText(site, user, password), expected);
    }

    // One connection runs the whole path. The login clears the kept password, and DDL and inserts
    // go through runCommand. The query yields two rows and names match in any case. A
    // 5000-character text comes back whole, and NULLs read as empty text and as 0. A missing table
    // throws, and after closeConnection any query throws.
    void queriesAndCommandsPassThrough() {
        TDM dm(std::make_unique<OdbcBackend>(site()));
        QVERIFY(dm.LoginToServer(QStringLiteral("meiling"), QStringLiteral("secret")));
        QVERIFY(dm.dcom1().password.isEmpty());
        dm.runCommand(dm.q_tmp, QStringLiteral("create table t (id integer, credit real, "
                                               "name text, memo text)"));
        const QString memo = QString(5000, QChar(u'課'));
        dm.runCommand(dm.q_tmp, QStringLiteral("insert into t values (7, 2.5, '學程', '") + memo +
                                    QStringLiteral("')"));
        dm.runCommand(dm.q_tmp, QStringLiteral("insert into t values (8, null, null, null)"));
        dm.runQuery(dm.q_tmp, QStringLiteral("select id, credit, name, memo from t order by id"));
        QCOMPARE(dm.q_tmp.recordCount(), 2);
        QCOMPARE(dm.q_tmp.fieldInt(QStringLiteral("ID")), 7);
        QCOMPARE(dm.q_tmp.fieldDouble(QStringLiteral("credit")), 2.5);
        QCOMPARE(dm.q_tmp.fieldText(QStringLiteral("name")), QStringLiteral("學程"));
        QCOMPARE(dm.q_tmp.fieldText(QStringLiteral("memo")), memo);
        dm.q_tmp.next();
        QCOMPARE(dm.q_tmp.fieldText(QStringLiteral("name")), QString());
        QCOMPARE(dm.q_tmp.fieldInt(QStringLiteral("credit")), 0);

        QVERIFY_THROWS_EXCEPTION(DbError,
                                 dm.runQuery(dm.q_tmp, QStringLiteral("select * from missing")));
        dm.closeConnection();
        QVERIFY(!dm.isConnected());
        QVERIFY_THROWS_EXCEPTION(DbError, dm.runQuery(dm.q_tmp, QStringLiteral("select 1")));
    }

    // An unknown driver fails inside open itself. The login therefore returns false in under half
    // the wait and records a false verdict instead of timing out.
    void unknownDriverIsRefusedAtOnce() {
        TDM dm(std::make_unique<OdbcBackend>(QStringLiteral("Driver={No Such Driver}")));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!dm.LoginToServer(QStringLiteral("meiling"), QStringLiteral("secret")));
        QVERIFY(clock.elapsed() < TDM::loginWaitMs / 2);
        QVERIFY(!dm.loginVerdict());
    }
};

KEGUI_TEST_MAIN(DmOdbcTest)
#include "tst_dm_odbc.moc"

// kegui-sql as administrators and tests call it: init, T-SQL from -e and
// stdin, passwd, and failures that exit with 1.
#include "data/embeddeddb.h"
#include "data/embeddedlogins.h"
#include "support/harness.h"
#include "support/tablefiles.h"

#include <QProcess>
#include <QTemporaryDir>

using namespace kegui;
using namespace kegui::test;

namespace {

// Holds one run of the tool; a tool that cannot start leaves exitCode at -1 and all output empty.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
    QByteArray bytes; // stdout as written
};

// Writes the input and then closes stdin, so a tool reading to end of file can finish. stdout is
// read once: out is its decoded text, and bytes keeps the raw data for the byte order mark and CR
// LF checks. A crash exit gives -1.
Run keguiSql(const QStringList& args, const QByteArray& input = {}) {
    QProcess process;
    process.start(QStringLiteral(KEGUI_SQL_TOOL), args);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    const QByteArray bytes = process.readAllStandardOutput();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(bytes), QString::fromUtf8(process.readAllStandardError()), bytes};
}

} // namespace

// Qt Test runs the slots in the order they are declared. The first slot creates the demo database
// and password in m_root, and every later slot works on that database.
class KeguiSqlTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Set by initDemoPrintsTheAccounts; the slots after it depend on these values.
    QString m_demo;
    QString m_password;

private slots:
    void initDemoPrintsTheAccounts() {
        m_demo = m_root.filePath(QStringLiteral("demo"));
        // A fresh password for each run. The checks below want every demo account and the password
        // printed, and meiling's login to verify with that password.
        m_password = embedded::generatePassword();
        const Run run = keguiSql({QStringLiteral("init"), m_demo, QStringLiteral("--demo"),
                                  QStringLiteral("--password"), m_password});
        QCOMPARE(run.exitCode, 0);
        for (const char* account : {"meiling", "chihming", "chienkuo"})
            QVERIFY2(run.out.contains(QLatin1String(account)), account);
        QVERIFY(run.out.contains(m_password));
        QVERIFY(embedded::LoginStore(embedded::loginsFile(m_demo))
                    .verify(QStringLiteral("meiling"), m_password));
    }

    void runsTsql_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("expected");
        // Output is a tab-separated header line and then one line per row, each line ending in \n.
        const QString types = QStringLiteral("select * from tavo_dbase..rule_program_type where "
                                             "program_type_id in ('1','4') order by 1");
        const QString typeRows =
            QStringLiteral("program_type_id\tprogram_type_name\n1\t基礎學程\n4\t跨領域學程\n");
        QTest::newRow("-e") << QStringList{QStringLiteral("-e"), types} << QByteArray() << typeRows;
        QTest::newRow("stdin") << QStringList() << types.toUtf8() << typeRows;
        // A "go" line splits two batches. Each result set prints its own header, so the expected
        // text holds two headers, each followed by its rows.
        QTest::newRow("batches split by GO")
            << QStringList()
            << QByteArray("select ITEM_VALUE from TAVO_DBASE..SUBJSELE_CONFIG where "
                          "ITEM_NAME='學程課規規劃學年'\ngo\nexec REDERE_RO..tavo_role_query "
                          "0,1001\n")
            << QStringLiteral("ITEM_VALUE\n115\nrole_name\n課務組\n");
        // NULL prints as the word NULL, and a line break inside a value is expected as the two
        // characters backslash and n, which keeps each row on one line.
        QTest::newRow("NULL and line breaks")
            << QStringList{QStringLiteral("-e"),
                           QStringLiteral("select null as a, rule_memo from "
                                          "tavo_dbase..rule_basic_definition where rule_year=115 "
                                          "and depyr_code='MAT_115B0001'")}
            << QByteArray()
            << QStringLiteral("a\trule_memo\nNULL\t一、本學制學生畢業前應修畢最低畢業學分128學分。"
                              "\\n二、各學程修習規定依本校學程設置辦法辦理。\n");
        // A statement with no result set prints nothing at all, not even a header.
        QTest::newRow("command prints nothing")
            << QStringList{QStringLiteral("-e"),
                           QStringLiteral("update tavo_dbase..rule_prt_tmp with (rowlock) set "
                                          "prt_memo='' where ident=0")}
            << QByteArray() << QString();
    }
    void runsTsql() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(QString, expected);
        // The database folder comes first, followed by the row's options.
        const Run run = keguiSql(QStringList{m_demo} + args, input);
        // stderr is compared before the exit code, so a failing run shows the tool's own message.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, expected);
    }

    void writesCsvAndXlsx() {
        // Covers text, an integer, a decimal, NULL, a digit string with leading zeros, and a value
        // with a comma, quotes and a newline, followed by a second batch.
        const QString query = QStringLiteral(
            "select program_type_name, 12 as n, 2.5 as d, null as z, '007' as code, "
            "'a,\"b\"\nc' as t from tavo_dbase..rule_program_type where program_type_id in "
            "('1','4') order by program_type_id\ngo\nselect 1 as one");
        const Run csv = keguiSql({m_demo, QStringLiteral("-e"), query, QStringLiteral("--csv")});
        QCOMPARE(csv.err, QString());
        QCOMPARE(csv.exitCode, 0);
        // NULL becomes an empty field. The awkward value is quoted, with its quotes doubled and
        // its newline kept, and each record ends in CR LF.
        const QString row = QStringLiteral(",12,2.5,,007,\"a,\"\"b\"\"\nc\"\r\n");
        // U+FEFF comes first, and the two result sets are separated by one empty line, the "\r\n"
        // just before "one".
        QCOMPARE(csv.bytes,
                 (QStringLiteral("\uFEFFprogram_type_name,n,d,z,code,t\r\n基礎學程") + row +
                  QStringLiteral("跨領域學程") + row + QStringLiteral("\r\none\r\n1\r\n"))
                     .toUtf8());
        // Record 1 is the first data row. The quoted field must read back unchanged, and NULL
        // reads back as an empty field.
        QCOMPARE(
            parseCsv(csv.bytes).value(1),
            (QStringList{QStringLiteral("基礎學程"), QStringLiteral("12"), QStringLiteral("2.5"),
                         QString(), QStringLiteral("007"), QStringLiteral("a,\"b\"\nc")}));

        const QString file = m_root.filePath(QStringLiteral("result.xlsx"));
        // This time the query comes through stdin; with --xlsx nothing may be printed on stdout.
        const Run xlsx = keguiSql({m_demo, QStringLiteral("--xlsx"), file}, query.toUtf8());
        QCOMPARE(xlsx.err, QString());
        QCOMPARE(xlsx.exitCode, 0);
        QCOMPARE(xlsx.out, QString());
        const XlsxSheet first = readXlsx(file);
        QVERIFY(first.headerFrozen);
        // The header and the two data rows of the first result set; the second result set goes to
        // sheet 2.
        QCOMPARE(first.rows.size(), 3);
        QCOMPARE(first.text(0, 5), QStringLiteral("t"));
        QVERIFY(first.rows[0][5].bold);
        const QList<XlsxCell>& cells = first.rows[1];
        QCOMPARE(cells[0].text, QStringLiteral("基礎學程"));
        QVERIFY(!cells[0].number);
        QVERIFY(cells[1].number && cells[2].number);
        QCOMPARE(cells[2].text.toDouble(), 2.5);
        // NULL writes no cell at all, so present stays false.
        QVERIFY(!cells[3].present); // NULL
        QCOMPARE(cells[4].text, QStringLiteral("007"));
        // '007' must be stored as text so that its leading zeros survive.
        QVERIFY(!cells[4].number);
        QCOMPARE(cells[5].text, QStringLiteral("a,\"b\"\nc"));
        // Fitted widths: the Chinese name is wider than the one-digit column.
        QVERIFY(first.widths[0] > first.widths[1]);
        // Row 1, counted from 0, of sheet 2 is the data row under the header "one".
        QCOMPARE(readXlsx(file, 2).text(1, 0), QStringLiteral("1"));

        // The folder "none" does not exist, so the file cannot be written; the tool must exit with
        // 1 and explain on stderr.
        const Run unwritable = keguiSql(
            {m_demo, QStringLiteral("-e"), QStringLiteral("select 1 as one"),
             QStringLiteral("--xlsx"), m_root.filePath(QStringLiteral("none/result.xlsx"))});
        QCOMPARE(unwritable.exitCode, 1);
        QVERIFY(unwritable.err.startsWith(QLatin1String("kegui-sql: cannot write ")));
    }

    void passwdReadsStdin() {
        const QString fresh = embedded::generatePassword();
        // passwd reads the new password as one line from stdin.
        const Run run = keguiSql({QStringLiteral("passwd"), m_demo, QStringLiteral("yating")},
                                 fresh.toUtf8() + "\n");
        QCOMPARE(run.exitCode, 0);
        const embedded::LoginStore logins(embedded::loginsFile(m_demo));
        QVERIFY(logins.verify(QStringLiteral("yating"), fresh));
        // The password set at init no longer verifies for yating.
        QVERIFY(!logins.verify(QStringLiteral("yating"), m_password));
    }

    // Arguments that start with @ are markers; the test function turns them into real commands
    // built from m_root and m_demo.
    void failuresExitWithOne_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("SQL error")
            << QStringList{QStringLiteral("-e"), QStringLiteral("select nope from nowhere")}
            << QByteArray();
        QTest::newRow("no database")
            << QStringList{QStringLiteral("@missing"), QStringLiteral("-e"),
                           QStringLiteral("select 1 as a")}
            << QByteArray();
        // init on a folder that already holds the demo database must fail.
        QTest::newRow("init on a database") << QStringList{QStringLiteral("@init")} << QByteArray();
        QTest::newRow("unknown option") << QStringList{QStringLiteral("-x")} << QByteArray();
        // A password containing a quote is refused; the next row's empty stdin gives an empty
        // password.
        QTest::newRow("unsafe password")
            << QStringList{QStringLiteral("@passwd"), QStringLiteral("meiling")}
            << QByteArray("drop'it\n");
        QTest::newRow("empty password")
            << QStringList{QStringLiteral("@passwd"), QStringLiteral("meiling")} << QByteArray();
    }
    void failuresExitWithOne() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QStringList command;
        // @missing points at a folder under m_root that is never created.
        if (args.first() == QLatin1String("@missing"))
            command = QStringList{m_root.filePath(QStringLiteral("missing"))} + args.mid(1);
        else if (args.first() == QLatin1String("@init"))
            command = {QStringLiteral("init"), m_demo, QStringLiteral("--demo")};
        else if (args.first() == QLatin1String("@passwd"))
            command = QStringList{QStringLiteral("passwd"), m_demo} + args.mid(1);
        else
            command = QStringList{m_demo} + args;
        const Run run = keguiSql(command, input);
        // Every failure must exit with 1, prefix stderr with "kegui-sql: " and leave stdout empty.
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.err.startsWith(QLatin1String("kegui-sql: ")));
        QCOMPARE(run.out, QString());
        // Nothing of the database was lost.
        QVERIFY(embedded::LoginStore(embedded::loginsFile(m_demo))
                    .verify(QStringLiteral("meiling"), m_password));
    }

    void helpIsShown() {
        // --help needs no database, exits with 0 and prints the usage.
        const Run run = keguiSql({QStringLiteral("--help")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.contains(QLatin1String("kegui-sql init DIR")));
    }
};

KEGUI_TEST_MAIN(KeguiSqlTest)
#include "tst_keguisql.moc"

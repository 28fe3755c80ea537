// kegui-server with real clients: a kegui-server process over a copy of the
// demo database, the client's remote backend, and raw TLS and TCP sockets for
// what a broken or hostile peer sends.
#include "data/auditlog.h"
#include "data/dberror.h"
#include "data/embeddeddb.h"
#include "data/remotebackend.h"
#include "data/tsql/bridge.h"
#include "data/wire.h"
#include "rules/subjectdetailpage.h"
#include "server/clientlink.h"
#include "server/sessionworker.h"
#include "server/statementkind.h"
#include "server/throttle.h"
#include "server/turnlock.h"
#include "support/fixture.h"
#include "support/forwardingbackend.h"
#include "support/officeload.h"
#include "support/sheets.h"
#include "widgets/stringgrid.h"

#include <QCborArray>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <csignal>
#include <sys/types.h>
#include <thread>

using namespace kegui;
using namespace kegui::test;

namespace {

// The prompt for every refused login; tests check the last prompt against it, so a locked account
// looks the same as a wrong password.
const QString refusedLogin = QStringLiteral("帳號、密碼錯誤或網路斷線!!");

// The error a statement raises, or an empty text when it ran.
QString failureOf(const std::function<void()>& statement) {
    // Only DbError is caught; any other exception leaves this function and fails the test.
    try {
        statement();
    } catch (const DbError& error) {
        return error.message();
    }
    return {};
}

// A TLS connection to the server that the test drives frame by frame.
std::unique_ptr<QSslSocket> rawClient(const ServerProcess& server) {
    // Adds the test server's CA to the default configuration so the raw handshake can succeed. A
    // failed handshake only warns and still returns the socket, so the caller's own checks decide
    // the outcome.
    auto socket = std::make_unique<QSslSocket>();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(server.caFile());
    socket->setSslConfiguration(tls);
    socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port());
    if (!socket->waitForEncrypted(5000))
        qWarning("no TLS: %s", qPrintable(socket->errorString()));
    return socket;
}

// Bytes the peer sends until it closes (or 5 s pass); true when it closed.
bool closesAfter(QAbstractSocket& socket, QByteArray* received = nullptr) {
    // Waits in 200 ms slices so a close is noticed soon after it happens; the 5 s bound applies to
    // the whole loop.
    QElapsedTimer clock;
    clock.start();
    while (socket.state() != QAbstractSocket::UnconnectedState && clock.elapsed() < 5000) {
        socket.waitForReadyRead(200);
        if (received)
            *received += socket.readAll();
    }
    return socket.state() == QAbstractSocket::UnconnectedState;
}

// The four-byte big-endian length prefix that comes before a frame body; for example, 3 becomes
// the bytes 00 00 00 03.
QByteArray header(quint32 length) {
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(length, bytes.data());
    return bytes;
}

// A well-formed opening message; plainTcpGetsNothing sends it without TLS to show that even a
// valid hello gets no frame back.
const QCborMap hello{{wire::key::type, wire::type::hello},
                     {wire::key::id, 1},
                     {wire::key::version, wire::protocolVersion},
                     {wire::key::application, QStringLiteral("雲杉台_asta")},
                     {wire::key::applicationVersion, Session::app_version}};

// Counts the round trips a backend makes and passes everything on.
class TripRecorder final : public ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;
    // Each call counts one trip, so a queryMany batch of several statements counts once.
    ResultSet query(const QString& tsql) override {
        ++trips;
        return ForwardingBackend::query(tsql);
    }
    void command(const QString& tsql) override {
        ++trips;
        ForwardingBackend::command(tsql);
    }
    BatchResult queryMany(const QStringList& texts) override {
        ++trips;
        return ForwardingBackend::queryMany(texts);
    }
    // The test reads this through a pointer it keeps after the recorder has been moved into the
    // fixture.
    int trips = 0;
};

} // namespace

class ServerTest : public QObject {
    Q_OBJECT

private slots:
    // Given a database directory but no certificate, the server must exit with code 2 and say why
    // on standard error instead of listening.
    void refusesToStartWithoutCertificate() {
        QTemporaryDir dir;
        QProcess server;
        server.start(QStringLiteral(KEGUI_SERVER_TOOL),
                     {QStringLiteral("--database"), dir.path(), QStringLiteral("--listen"),
                      QStringLiteral("127.0.0.1:0")});
        QVERIFY(server.waitForFinished(10000));
        QCOMPARE(server.exitCode(), 2);
        QVERIFY(server.readAllStandardError().contains("no TLS certificate"));
    }

    // The rows show that update inside a quoted string is not a write, while a second statement
    // after a comment is one. Text that does not parse, such as an unterminated string, also
    // counts as a write.
    void statementsThatWrite_data() {
        QTest::addColumn<QString>("tsql");
        QTest::addColumn<bool>("writes");
        QTest::newRow("select") << "select * from tavo_dbase..rule_subject" << false;
        QTest::newRow("a quoted word") << "select * from t where name='update me'" << false;
        QTest::newRow("role query") << "exec REDERE_RO..tavo_role_query 0,1001" << false;
        QTest::newRow("update") << "update tavo_dbase..rule_subject with (rowlock) set x=1" << true;
        // The key procedure counts as writing because it advances the key counter that
        // serverKilledInABatchLeavesNothingOfIt reads.
        QTest::newRow("key procedure")
            << "declare @pkey int exec ACADEMIC..pGetUniqueKey 700,0, 1, @pkey output" << true;
        QTest::newRow("select into") << "select * into #t from tavo_dbase..rule_subject" << true;
        QTest::newRow("behind a comment") << "select 1 /* x */ ; DROP TABLE t" << true;
        QTest::newRow("not T-SQL") << "select 'open" << true;
    }
    void statementsThatWrite() {
        QFETCH(QString, tsql);
        QFETCH(bool, writes);
        QCOMPARE(server::writesData(tsql), writes);
    }

    void loginVerdicts_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        const QString admin = AppFixture::accountWithRole(QStringLiteral("課務組")).account;
        QTest::newRow("right password") << admin << AppFixture::password << true;
        QTest::newRow("wrong password") << admin << QStringLiteral("Wrong-Pass-1") << false;
        QTest::newRow("unknown account")
            << QStringLiteral("nobody") << AppFixture::password << false;
        QTest::newRow("has left") << AppFixture::leftAccount().account << AppFixture::password
                                  << false;
    }
    void loginVerdicts() {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        AppFixture fx(AppFixture::Via::Server);
        QVERIFY(fx.server()->isListening());
        QCOMPARE(fx.login(account, password), accepted);
        // Every kind of refusal shows the same prompt, so wrong password, unknown account and
        // departed account cannot be told apart.
        if (!accepted)
            QCOMPARE(fx.prompt().last(), refusedLogin);
        QVERIFY(!fx.server()->log().contains(password));
    }

    void failedLoginsLockTheAccountForAMinute() {
        AppFixture fx(AppFixture::Via::Server);
        const QString admin = AppFixture::accountWithRole(QStringLiteral("課務組")).account;
        // maxFailures wrong attempts fill the throttle, so the following attempt with the right
        // password is refused.
        for (int attempt = 0; attempt < server::LoginThrottle::maxFailures; ++attempt)
            QVERIFY(!fx.login(admin, QStringLiteral("Wrong-Pass-1")));
        // Locked: the right password gets the same answer as a wrong one.
        QVERIFY(!fx.login(admin, AppFixture::password));
        QCOMPARE(fx.prompt().last(), refusedLogin);
        // Only the server log tells the lock apart from a wrong password.
        QVERIFY(fx.server()->log().contains(QStringLiteral("too many failures")));

        // Exercises the throttle alone with explicit times in ms. All failures at 1000 for one
        // account from one address lock that account from any address, ignoring case, and lock
        // that address for any account. An unrelated pair stays free, and the lock is over by 1000
        // + lockMs.
        server::LoginThrottle throttle;
        for (int attempt = 0; attempt < server::LoginThrottle::maxFailures; ++attempt)
            throttle.failed(QStringLiteral("meiling"), QStringLiteral("10.0.0.1"), 1000);
        QVERIFY(throttle.refuses(QStringLiteral("MEILING"), QStringLiteral("10.0.0.2"), 2000));
        QVERIFY(throttle.refuses(QStringLiteral("other"), QStringLiteral("10.0.0.1"), 2000));
        QVERIFY(!throttle.refuses(QStringLiteral("other"), QStringLiteral("10.0.0.2"), 2000));
        QVERIFY(!throttle.refuses(QStringLiteral("meiling"), QStringLiteral("10.0.0.1"),
                                  1000 + server::LoginThrottle::lockMs));
    }

    // lock(write, waitMs) reports whether the turn came within the wait; reads share, a write is
    // exclusive, and waiting requests are served in arrival order.
    void batchesTakeTurnsInTheOrderTheyCame() {
        server::TurnLock lock;
        QVERIFY(lock.lock(false, 0));
        QVERIFY(lock.lock(false, 0)); // reads side by side
        std::atomic<bool> wrote = false;
        std::thread writer([&] {
            if (lock.lock(true, 5000)) {
                wrote = true;
                lock.unlock(true);
            }
        });
        // The pause lets the writer thread reach its lock call and queue behind the two reads.
        QThread::msleep(500); // the write is in line
        QVERIFY(!wrote);
        // A read that comes after the waiting write does not pass it; giving
        // up its place holds nobody behind it up.
        QVERIFY(!lock.lock(false, 100));
        lock.unlock(false);
        // Once both reads are released the writer gets in; join waits until it has written and
        // unlocked.
        lock.unlock(false);
        writer.join();
        QVERIFY(wrote);
        QVERIFY(lock.lock(false, 0));
        // With one read held, the write waits 50 ms and gives up; its departure must not block the
        // read that follows.
        QVERIFY(!lock.lock(true, 50)); // the first in line gives up its turn
        QVERIFY(lock.lock(false, 0));
        lock.unlock(false);
        lock.unlock(false);
        // With nothing held, a write gets its turn at once.
        QVERIFY(lock.lock(true, 0));
        lock.unlock(true);
    }

    // This role logs in with read-only rights: reads through scalar and runQuery give the same
    // count, and each write form fails with readOnlyRefusal.
    void readOnlySessionReadsButCannotWrite() {
        AppFixture fx(AppFixture::Via::Server);
        const QString account = AppFixture::accountWithRole(QStringLiteral("招生組")).account;
        QVERIFY(fx.login(account));
        const QString before =
            fx.scalar(QStringLiteral("select count(*) from tavo_dbase..rule_subject"));
        fx.dm().runQuery(fx.dm().q_tmp,
                         QStringLiteral("select count(*) as n from tavo_dbase..rule_subject"));
        QCOMPARE(fx.dm().q_tmp.fieldText(QStringLiteral("n")), before);
        for (const QString& write :
             {QStringLiteral("update tavo_dbase..rule_subject with (rowlock) set "
                             "subject_name='x'"),
              QStringLiteral("declare @pkey int exec ACADEMIC..pGetUniqueKey 700,0, 1, @pkey "
                             "output select @pkey as pkey")})
            QCOMPARE(failureOf([&] { fx.dm().runCommand(fx.dm().q_tmp, write); }),
                     server::SessionWorker::readOnlyRefusal);
        // No row carries the refused name, so the update never ran.
        QVERIFY(fx.scalar(QStringLiteral("select count(*) from tavo_dbase..rule_subject "
                                         "where subject_name='x'")) == QLatin1String("0"));
    }

    // The update and the failing update are audited in order, with address and outcome, while the
    // login's reads are not.
    void writesAreAuditedAndReadsAreNot() {
        AppFixture fx(AppFixture::Via::Server);
        QVERIFY(fx.loginAsAdmin());
        const QString update = QStringLiteral("update tavo_dbase..rule_subject with (rowlock) set "
                                              "subject_engname='Audited' where subject_sysno=0");
        fx.dm().runCommand(fx.dm().q_tmp, update);
        const QString broken = QStringLiteral("update tavo_dbase..no_such_table set x=1");
        QVERIFY(!failureOf([&] { fx.dm().runCommand(fx.dm().q_tmp, broken); }).isEmpty());

        embedded::AuditLog audit(embedded::auditFile(fx.databaseDir()), false);
        const QString admin = AppFixture::accountWithRole(QStringLiteral("課務組")).account;
        const QList<embedded::AuditLog::Entry> entries = audit.entries(admin);
        QCOMPARE(entries.size(), 2); // the login's reads are not recorded
        QCOMPARE(entries[0].statement, update);
        QCOMPARE(entries[0].address, QStringLiteral("127.0.0.1"));
        QCOMPARE(entries[0].outcome, QStringLiteral("ok"));
        // A failing write is still recorded, with an outcome starting with "failed: ".
        QVERIFY(entries[1].outcome.startsWith(QLatin1String("failed: ")));
        QVERIFY(audit.entries(QStringLiteral("nobody")).isEmpty());
        // A date filter later than every entry returns nothing.
        QVERIFY(audit.entries({}, QStringLiteral("2999-01-01")).isEmpty());

        // The SQL tool's audit command prints the same entries for the account and never the
        // password.
        QProcess tool;
        tool.start(QStringLiteral(KEGUI_SQL_TOOL),
                   {QStringLiteral("audit"), fx.databaseDir(), QStringLiteral("--account"), admin});
        QVERIFY(tool.waitForFinished(10000));
        const QString printed = QString::fromUtf8(tool.readAllStandardOutput());
        QVERIFY2(printed.contains(update), qPrintable(printed));
        QVERIFY(!printed.contains(AppFixture::password));
    }

    // runQueries sends the four statements together. Each callback runs once its statement's
    // result is in, so the first two fill seen, the third raises, and the fourth's callback never
    // runs.
    void queriesTravelTogetherAndStopAtAFailure() {
        AppFixture fx(AppFixture::Via::Server);
        QVERIFY(fx.loginAsAdmin());
        QStringList seen;
        QString failure = failureOf([&] {
            fx.dm().runQueries(
                {{&fx.dm().q_tmp, QStringLiteral("select 1 as a"),
                  [&] { seen << fx.dm().q_tmp.fieldText(QStringLiteral("a")); }},
                 {&fx.dm().q_tmp1, QStringLiteral("select 2 as a"),
                  [&] { seen << fx.dm().q_tmp1.fieldText(QStringLiteral("a")); }},
                 {&fx.dm().q_tmp, QStringLiteral("select * from tavo_dbase..no_such_table"), {}},
                 {&fx.dm().q_tmp, QStringLiteral("select 4 as a"), [&] { seen << "4"; }}});
        });
        QCOMPARE(seen, QStringList({"1", "2"}));
        QVERIFY(failure.contains(QLatin1String("no_such_table")));
        // The log holds what ran, up to the failure.
        QCOMPARE(fx.dm().statementLog().mid(fx.dm().statementLog().size() - 3),
                 QStringList({"select 1 as a", "select 2 as a",
                              "select * from tavo_dbase..no_such_table"}));
    }

    // Drives the same page over the server with a trip counter and on a local fixture. The grid
    // cells, the name field and the statement log must match, and the remote side may take at most
    // three trips.
    void subjectGridTakesThreeTripsAndLooksTheSame() {
        // Set by the factory when the remote fixture builds its backend; the local pass also reads
        // the remote counter, but its difference is not checked.
        int* trips = nullptr;
        AppFixture remote(AppFixture::Via::Server, [&trips](std::unique_ptr<Backend> inner) {
            auto recorder = std::make_unique<TripRecorder>(std::move(inner));
            trips = &recorder->trips;
            return recorder;
        });
        AppFixture local;
        QList<QStringList> grids;
        QList<QStringList> logs;
        for (AppFixture* fx : {&remote, &local}) {
            enterUnit(*fx, QStringLiteral("MAT_115B0001"));
            fx->dm().clearStatementLog();
            const int before = *trips;
            chooseEntry(fx->window().subjectDetailPage->cmb_program_id,
                        QStringLiteral("1150000004"));
            if (fx == &remote)
                QVERIFY2(*trips - before <= 3, qPrintable(QString::number(*trips - before)));
            QStringList cells;
            const StringGrid* grid = fx->window().subjectDetailPage->adg_bs_det;
            for (int column = 0; column < grid->columnCount(); ++column)
                cells << gridColumn(grid, column);
            cells << fx->window().subjectDetailPage->e_pre_name->text();
            grids << cells;
            logs << fx->dm().statementLog();
        }
        QCOMPARE(grids[0], grids[1]);
        QCOMPARE(logs[0], logs[1]); // the same statements, in the same order
        // More than 18 statements within at most three trips shows that several statements shared
        // each trip.
        QVERIFY(logs[0].size() > 3 * 6);
    }

    // With a stored program version this client does not report, login is refused and the update
    // message reaches the client. A client naming another application is refused as well, and the
    // server logs it.
    void oldOrForeignClientIsTold() {
        AppFixture fx(AppFixture::Via::Server);
        fx.sql(QStringLiteral("update tavo_dbase..SUBJSELE_CONFIG with (rowlock) set "
                              "ITEM_VALUE='1.0.6.12' where ITEM_NAME='一般學程課規程式版本'"));
        QVERIFY(!fx.loginAsAdmin());
        QTRY_COMPARE(fx.dm().lastServerMessage(),
                     QStringLiteral("版本更新為『1.0.6.12』，請重新下載新版本!!"));

        fx.dm().dcom1().applicationName = QStringLiteral("other");
        QVERIFY(!fx.dm().LoginToServer(
            AppFixture::accountWithRole(QStringLiteral("課務組")).account, AppFixture::password));
        QVERIFY(fx.server()->log().contains(QStringLiteral("只服務")));
    }

    // Each row must make the server close only that socket. The rows follow the frame layout: a
    // four-byte length, a flag byte (0 for plain CBOR, 1 for a qCompress'd body), then the body.
    void brokenFramesCloseOnlyTheirConnection_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("over the size limit")
            << header(quint32(wire::requestLimit) + 100) + QByteArray(1024, 'x');
        QTest::newRow("unknown flag") << header(3) + QByteArray("\x07\x01\x02", 3);
        const QByteArray list = QCborValue(QCborArray{1, 2}).toCbor();
        QTest::newRow("not a map") << header(quint32(list.size() + 1)) + QByteArray(1, '\0') + list;
        // A small packed body that unpacks to 8 MiB, which this row expects to exceed the request
        // limit.
        QByteArray packedBomb = qCompress(QByteArray(8 * 1024 * 1024, '\0'));
        QTest::newRow("unpacks over the limit")
            << header(quint32(packedBomb.size() + 1)) + QByteArray(1, '\x01') + packedBomb;
        // Well-formed frames sent out of order: a query before login, and a login before hello.
        QTest::newRow("a statement before login")
            << wire::frame({{wire::key::type, wire::type::query},
                            {wire::key::id, 1},
                            {wire::key::sql, QCborArray{QStringLiteral("select 1")}}});
        QTest::newRow("a login before hello")
            << wire::frame({{wire::key::type, wire::type::login},
                            {wire::key::id, 1},
                            {wire::key::account, QStringLiteral("a")},
                            {wire::key::password, QStringLiteral("b")}});
    }
    // The fixture's own logged-in session must still work after the raw socket closes, so one bad
    // connection leaves the others running.
    void brokenFramesCloseOnlyTheirConnection() {
        QFETCH(QByteArray, bytes);
        AppFixture fx(AppFixture::Via::Server);
        QVERIFY(fx.loginAsAdmin());
        auto socket = rawClient(*fx.server());
        socket->write(bytes);
        QVERIFY(closesAfter(*socket));
        fx.dm().runQuery(fx.dm().q_tmp, QStringLiteral("select 1 as a"));
        QCOMPARE(fx.dm().q_tmp.fieldText(QStringLiteral("a")), QStringLiteral("1"));
    }

    // Plain TCP against the TLS port: the server closes it, sending at most a TLS alert, whose
    // record type byte is 0x15.
    void plainTcpGetsNothing() {
        AppFixture fx(AppFixture::Via::Server);
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), fx.server()->port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write(wire::frame(hello));
        QByteArray received;
        QVERIFY(closesAfter(socket, &received));
        // At most a TLS alert; never a frame.
        QVERIFY2(received.isEmpty() || received.startsWith('\x15'), received.toHex().constData());
    }

    // A loopback listener that accepts but never answers; LoginToServer must return false after
    // about loginWaitMs instead of hanging.
    void silentServerGivesFalseAfterTheWait() {
        QTcpServer silent; // accepts and never speaks
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        TDM dm(std::make_unique<RemoteBackend>(QString()));
        dm.dcom1().serverAddress = QStringLiteral("127.0.0.1");
        dm.dcom1().port = silent.serverPort();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!dm.LoginToServer(QStringLiteral("meiling"), QStringLiteral("secret")));
        QVERIFY(clock.elapsed() >= TDM::loginWaitMs);
        // Not much later, even on a busy machine.
        QVERIFY(clock.elapsed() < TDM::loginWaitMs + 1500);
    }

    // Both rows must fail verification: a CA the client does not trust, or a trusted CA whose
    // certificate was made for other.example.
    void serverCertificateIsVerified_data() {
        QTest::addColumn<bool>("trustCa");
        QTest::addColumn<QString>("hostName");
        QTest::newRow("a CA the client does not trust") << false << QStringLiteral("localhost");
        QTest::newRow("another host's certificate") << true << QStringLiteral("other.example");
    }
    void serverCertificateIsVerified() {
        QFETCH(bool, trustCa);
        QFETCH(QString, hostName);
        const Certificate certificate(hostName);
        AppFixture fx;
        ServerProcess server(fx.databaseDir(), {}, certificate);
        TDM dm(std::make_unique<RemoteBackend>(trustCa ? certificate.cert() : QString()));
        dm.dcom1().serverAddress = QStringLiteral("127.0.0.1");
        dm.dcom1().port = server.port();
        dm.dcom1().applicationName = QStringLiteral("雲杉台_asta");
        dm.dcom1().applicationVersion = Session::app_version;
        QVERIFY(!dm.LoginToServer(AppFixture::accountWithRole(QStringLiteral("課務組")).account,
                                  AppFixture::password));
        // No login line in the server log shows the client stopped before sending credentials.
        QVERIFY(!server.log().contains(QStringLiteral("login ")));
    }

    // After the kill the next statement raises lostConnection. A new server on the same directory,
    // installed with useServer, lets the next login reconnect.
    void lostServerRaisesAClearErrorAndTheNextLoginReconnects() {
        AppFixture fx(AppFixture::Via::Server);
        QVERIFY(fx.loginAsAdmin());
        fx.server()->kill();
        fx.server()->waitForExit();
        QCOMPARE(failureOf([&] { fx.dm().runQuery(fx.dm().q_tmp, QStringLiteral("select 1")); }),
                 RemoteBackend::lostConnection);

        ServerProcess again(fx.databaseDir());
        AppFixture::useServer(again);
        QVERIFY(fx.loginAsAdmin());
        fx.dm().runQuery(fx.dm().q_tmp, QStringLiteral("select 1 as a"));
        QCOMPARE(fx.dm().q_tmp.fieldText(QStringLiteral("a")), QStringLiteral("1"));
    }

    // A second SQLite connection holds a write transaction, so the server's batch blocks at its
    // insert after pGetUniqueKey has taken a key. When the journal file appears, the killer thread
    // kills the server mid-transaction, and neither the counter nor the table may change.
    void serverKilledInABatchLeavesNothingOfIt() {
        AppFixture fx(AppFixture::Via::Server);
        QVERIFY(fx.loginAsAdmin());
        const QString counter = QStringLiteral(
            "select last_key from ACADEMIC..key_counter where key_family=700 and table_code=0");
        const QString keyBefore = fx.scalar(counter);

        // Another writer holds the subject table, so the batch stops inside
        // its transaction, after it took its key.
        embedded::SqliteHandle other = embedded::openDataConnection(fx.databaseDir());
        const tsql::Bridge collations(other.get());
        // The update matches no row; it only puts this connection into a write transaction that
        // keeps the server waiting until the rollback below.
        embedded::exec(other.get(), "BEGIN; UPDATE tavo_dbase.rule_subject SET subject_id = "
                                    "subject_id WHERE 0");
        // The journal file appearing signals that the server's transaction has begun writing; the
        // killer waits up to 4 s for it and kills either way.
        const QString journal = fx.databaseDir() + QStringLiteral("/academic.db-journal");
        const qint64 pid = fx.server()->pid();
        std::thread killer([journal, pid] {
            QElapsedTimer clock;
            clock.start();
            while (!QFile::exists(journal) && clock.elapsed() < 4000)
                QThread::msleep(10);
            ::kill(pid_t(pid), SIGKILL);
        });
        const QString failure = failureOf([&] {
            fx.dm().runQuery(
                fx.dm().q_tmp,
                QStringLiteral(
                    "BEGIN TRANSACTION declare @pkey int ,@s1 int exec ACADEMIC..pGetUniqueKey "
                    "700,0, 1, @pkey output select @s1='115' select @pkey=@s1*10000000+@pkey "
                    "insert into tavo_dbase..rule_subject (subject_sysno, rule_year, dep_id, "
                    "depyr_code, subject_id, subject_name, subject_engname, subject_credit, "
                    "create_date, update_date) values( @pkey,115,'MAT_','MAT_115B0001','K1',"
                    "'半途而廢','',2, getdate(), getdate()) IF (@@ERROR<>0) OR (@@ROWCOUNT<>1) "
                    "BEGIN ROLLBACK TRANSACTION RETURN END COMMIT TRANSACTION select @pkey as "
                    "pkey"));
        });
        killer.join();
        // Ends the other connection's transaction so the scalar reads that follow can run.
        embedded::exec(other.get(), "ROLLBACK");
        QCOMPARE(failure, RemoteBackend::lostConnection);
        QCOMPARE(fx.scalar(counter), keyBefore);
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from tavo_dbase..rule_subject where "
                                          "subject_name='半途而廢'")),
                 QStringLiteral("0"));
    }

    // With replies delayed 600 ms, SIGTERM at 300 ms arrives while select 7 is running. The
    // statement must still return its result, the client must receive shutdownMessage, the server
    // must exit with 0, and the next statement must report the lost connection.
    void sigtermLetsTheRunningStatementFinishAndTellsTheClient() {
        AppFixture fx(AppFixture::Via::Server, {},
                      {QStringLiteral("--reply-delay-ms"), QStringLiteral("600")});
        QVERIFY2(fx.loginAsAdmin(), qPrintable(fx.prompt().texts().join('|') + fx.server()->log()));
        const qint64 pid = fx.server()->pid();
        std::thread stopper([pid] {
            QThread::msleep(300);
            ::kill(pid_t(pid), SIGTERM);
        });
        fx.dm().runQuery(fx.dm().q_tmp, QStringLiteral("select 7 as a"));
        stopper.join();
        QCOMPARE(fx.dm().q_tmp.fieldText(QStringLiteral("a")), QStringLiteral("7"));
        QTRY_COMPARE(fx.dm().lastServerMessage(), server::ClientLink::shutdownMessage);
        QCOMPARE(fx.server()->waitForExit(), 0);
        QCOMPARE(failureOf([&] { fx.dm().runQuery(fx.dm().q_tmp, QStringLiteral("select 1")); }),
                 RemoteBackend::lostConnection);
    }

    // Eight desks work against the server at once, each reporting seven program keys and six
    // subject keys.
    void officeOfEightLosesNothing() {
        AppFixture fx(AppFixture::Via::Server);
        Office office;
        office.port = fx.server()->port();
        office.caFile = fx.server()->caFile();
        office.account = AppFixture::accountWithRole(QStringLiteral("課務組")).account;
        office.password = AppFixture::password;
        office.ruleYear = QStringLiteral("115");
        office.depId = QStringLiteral("MAT_");
        office.depyrCode = QStringLiteral("MAT_115B0001");
        const QList<DeskResult> desks = runOffice(office, 8, 25);
        QStringList programs;
        QStringList subjects;
        for (const DeskResult& desk : desks) {
            QVERIFY2(desk.error.isEmpty(), qPrintable(desk.error + fx.server()->log()));
            programs << desk.programKeys;
            subjects << desk.subjectKeys;
        }
        // 8 desks times 7 programs gives 56 keys, and 8 times 6 subjects gives 48.
        QCOMPARE(programs.size(), 8 * 7);
        QCOMPARE(subjects.size(), 8 * 6);
        // A set as large as its list proves no two desks got the same key.
        QCOMPARE(QSet<QString>(programs.begin(), programs.end()).size(), programs.size());
        QCOMPARE(QSet<QString>(subjects.begin(), subjects.end()).size(), subjects.size());
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from tavo_dbase..rule_program_basic "
                                          "where program_name like 'desk %'")),
                 QString::number(programs.size()));
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from tavo_dbase..rule_program_relation "
                                          "r join tavo_dbase..rule_subject s on "
                                          "r.subject_sysno=s.subject_sysno where s.subject_name "
                                          "like 'desk %'")),
                 QString::number(subjects.size()));
        // Six of each desk's seven programs carry a note, so 48 rows are expected.
        QCOMPARE(fx.scalar(QStringLiteral("select count(*) from tavo_dbase..rule_program_basic "
                                          "where program_note like 'desk %'")),
                 QString::number(8 * 6));
    }
};

KEGUI_TEST_MAIN(ServerTest)
#include "tst_server.moc"

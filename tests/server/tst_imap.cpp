// kegui-server's e-mail login against a real Dovecot that the test starts on
// 127.0.0.1 with its own passwd-file and certificate, and stops.
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <unistd.h>

using namespace kegui;
using namespace kegui::test;

namespace {

// The password the throw-away Dovecot account is created with; the rows set it against the
// application's local fixture password, which the mail server never learns.
const QString mailPassword = QStringLiteral("Mail-Pass-7");

// Runs a program, waits up to 20 seconds for it, and returns its standard output followed by its
// standard error as one text; when status is given it receives the exit code.
QString run(const QString& program, const QStringList& arguments, int* status = nullptr) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(20000);
    if (status)
        *status = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// Listens on loopback port 0 so the system picks a port, and reports that number; the probe closes
// when it goes out of scope, which leaves the port for Dovecot to bind.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// A throw-away Dovecot: IMAP over TLS only, one passwd-file account.
class Dovecot {
public:
    // Works in a fixed order: a passwd-file line holding the user and an ARGON2ID hash from
    // doveadm, then a configuration naming that file, the shared test certificate and a free port,
    // then dovecot itself, then polling of that port. m_running becomes true only once a
    // connection succeeds; otherwise m_problem holds the startup output or a note that nothing
    // listened.
    Dovecot(const QString& user, const QString& password) {
        // Group and others may read and enter the directory, because as root Dovecot drops to its
        // own users, and those users must still reach the files inside.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther);
        const QString home = m_dir.filePath(QStringLiteral("home"));
        QDir().mkpath(home);
        QFile::setPermissions(home, QFileDevice::Permissions(0x7777));
        // Trimming removes the whitespace around the hash, so the passwd line ends only at the
        // newline added below.
        const QString hash = run(QStringLiteral("doveadm"),
                                 {QStringLiteral("pw"), QStringLiteral("-s"),
                                  QStringLiteral("ARGON2ID"), QStringLiteral("-p"), password})
                                 .trimmed();
        QFile passwd(m_dir.filePath(QStringLiteral("passwd")));
        passwd.open(QIODevice::WriteOnly);
        passwd.write((user + QLatin1Char(':') + hash + QLatin1Char('\n')).toUtf8());
        passwd.close();
        QFile::setPermissions(passwd.fileName(), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                     QFileDevice::ReadOther);

        // As root Dovecot drops to its own users; otherwise everything runs
        // as the one who runs the test.
        const bool root = ::geteuid() == 0;
        const QString self = QString::fromLocal8Bit(qgetenv("USER"));
        // The port is picked before the configuration is written because it goes into the imaps
        // listener; the plain imap listener is given port 0.
        m_port = freePort();
        // The first arg call fills %1 to %8 and leaves %9 alone, and the second call puts the port
        // into %9. auth_failure_delay = 0 keeps the refused rows from waiting on Dovecot's failure
        // delay.
        const QString config =
            QStringLiteral(
                "base_dir = %1/run\nstate_dir = %1/state\nlog_path = %1/dovecot.log\n"
                "protocols = imap\nlisten = 127.0.0.1\nssl = required\n"
                "ssl_cert = <%2\nssl_key = <%3\nauth_mechanisms = plain\n"
                "auth_failure_delay = 0\ndefault_login_user = %4\n"
                "default_internal_user = %5\nfirst_valid_uid = %6\n"
                "passdb {\n  driver = passwd-file\n  args = scheme=ARGON2ID %1/passwd\n}\n"
                "userdb {\n  driver = static\n  args = uid=%7 gid=%8 home=%1/home/%%u\n}\n"
                "mail_location = mbox:~/mail\n"
                "service imap-login {\n  inet_listener imap {\n    port = 0\n  }\n"
                "  inet_listener imaps {\n    port = %9\n    ssl = yes\n  }\n}\n")
                .arg(m_dir.path(), sharedCertificate().cert(), sharedCertificate().key(),
                     root ? QStringLiteral("dovenull") : self,
                     root ? QStringLiteral("dovecot") : self,
                     root ? QStringLiteral("100") : QString::number(::getuid()),
                     root ? QStringLiteral("dovecot") : QString::number(::getuid()),
                     root ? QStringLiteral("dovecot") : QString::number(::getgid()))
                .arg(m_port);
        m_config = m_dir.filePath(QStringLiteral("dovecot.conf"));
        QFile file(m_config);
        file.open(QIODevice::WriteOnly);
        file.write(config.toUtf8());
        file.close();
        int status = 0;
        // A non-zero exit leaves m_running false, with dovecot's output kept as the problem text.
        m_problem = run(QStringLiteral("dovecot"), {QStringLiteral("-c"), m_config}, &status);
        if (status != 0)
            return;
        // Makes up to 100 attempts, each a 100 ms connect followed by a 50 ms pause, so the wait
        // is bounded at about 15 seconds.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(100)) {
                m_running = true;
                return;
            }
            QThread::msleep(50);
        }
        m_problem = QStringLiteral("Dovecot did not listen");
    }
    // Stops the instance through doveadm with the same configuration even when startup failed;
    // m_dir is destroyed after this body, which removes the files.
    ~Dovecot() {
        run(QStringLiteral("doveadm"), {QStringLiteral("-c"), m_config, QStringLiteral("stop")});
    }

    bool running() const { return m_running; }
    // Appends Dovecot's own log to the startup note, so a failed QVERIFY2 shows both.
    QString problem() const {
        QFile log(m_dir.filePath(QStringLiteral("dovecot.log")));
        log.open(QIODevice::ReadOnly);
        return m_problem + QString::fromUtf8(log.readAll());
    }
    quint16 port() const { return m_port; }

private:
    // Holds every file the instance uses; its path serves as base_dir, state_dir, log location and
    // home root.
    QTemporaryDir m_dir;
    QString m_config;
    QString m_problem;
    quint16 m_port = 0;
    bool m_running = false;
};

} // namespace

class ImapTest : public QObject {
    Q_OBJECT

private slots:
    // Skips the whole case when dovecot is neither on PATH nor in /usr/sbin.
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("dovecot")).isEmpty() &&
            !QFileInfo::exists(QStringLiteral("/usr/sbin/dovecot")))
            QSKIP("The IMAP login test was skipped: Dovecot (dovecot-imapd) is not installed; "
                  "scripts/setup.sh installs it where CI=true.");
    }

    // Only the admin account exists at the mail server, so only its mail password is accepted; the
    // other rows use a wrong password, the local password, or an account with a different role.
    void loginAtTheMailServer_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        const QString admin = AppFixture::accountWithRole(QStringLiteral("課務組")).account;
        QTest::newRow("right password") << admin << mailPassword << true;
        QTest::newRow("wrong password") << admin << QStringLiteral("Wrong-Pass-1") << false;
        // The local password means nothing to the mail server.
        QTest::newRow("the local password") << admin << AppFixture::password << false;
        // This account is never written to the passwd-file, so even the correct mail password is
        // refused.
        QTest::newRow("unknown at the mail server")
            << AppFixture::accountWithRole(QStringLiteral("課務系統使用人員")).account
            << mailPassword << false;
    }
    void loginAtTheMailServer() {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        const QString admin = AppFixture::accountWithRole(QStringLiteral("課務組")).account;
        // Each row gets a fresh Dovecot whose user is the admin account plus the same domain text
        // that --mail-domain hands the server.
        Dovecot mail(admin + QStringLiteral("@mail.example"), mailPassword);
        QVERIFY2(mail.running(), qPrintable(mail.problem()));
        // Starts the server with IMAP authentication against this Dovecot over imaps, and trusts
        // the shared test certificate as its CA.
        AppFixture fx(AppFixture::Via::Server, {},
                      {QStringLiteral("--auth"), QStringLiteral("imap"),
                       QStringLiteral("--imap-url"),
                       QStringLiteral("imaps://127.0.0.1:%1").arg(mail.port()),
                       QStringLiteral("--imap-ca"), sharedCertificate().cert(),
                       QStringLiteral("--mail-domain"), QStringLiteral("@mail.example")});
        QVERIFY(fx.server()->isListening());
        QCOMPARE(fx.login(account, password), accepted);
        // Whatever the verdict, the password must never appear in the server log.
        QVERIFY(!fx.server()->log().contains(password));
    }
};

KEGUI_TEST_MAIN(ImapTest)
#include "tst_imap.moc"

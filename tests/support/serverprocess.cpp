/*
 * Starts a real kegui-server for a test and stops it afterwards. Certificate runs openssl to write
 * a self-signed EC key and certificate into its own temporary folder, and sharedCertificate builds
 * one the first time it is called. ServerProcess starts the tool on port 0 and polls its stderr
 * for the "listening on" line to learn the chosen port. Every stderr read is appended to m_log,
 * because reading drains the pipe. The destructor sends SIGTERM, waits, and kills only a process
 * that outlives the wait.
 */
#include "serverprocess.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTest>
#include <csignal>

namespace kegui::test {

Certificate::Certificate(const QString& hostName) {
    QProcess openssl;
    openssl.start(
        QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
         QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
         QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
         QStringLiteral("/CN=") + hostName, QStringLiteral("-addext"),
         QStringLiteral("subjectAltName=DNS:%1%2")
             .arg(hostName, hostName == QLatin1String("localhost") ? QStringLiteral(",IP:127.0.0.1")
                                                                   : QString()),
         QStringLiteral("-keyout"), key(), QStringLiteral("-out"), cert()});
    // A failure or a 20-second timeout only warns; the object is still constructed, with whatever
    // files openssl managed to write.
    if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0)
        qWarning("openssl could not make a certificate: %s",
                 openssl.readAllStandardError().constData());
}

const Certificate& sharedCertificate() {
    // A function-local static, built on the first call, so every test in the program shares one
    // key pair and one temporary folder.
    static const Certificate certificate;
    return certificate;
}

ServerProcess::ServerProcess(const QString& databaseDir, const QStringList& extraArguments,
                             const Certificate& certificate)
    : m_ca(certificate.cert()) {
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // Port 0 lets the operating system pick a free port; the real one is read back from the log
    // below.
    m_process.start(QStringLiteral(KEGUI_SERVER_TOOL),
                    QStringList{QStringLiteral("--database"), databaseDir, QStringLiteral("--cert"),
                                certificate.cert(), QStringLiteral("--key"), certificate.key(),
                                QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} +
                        extraArguments);
    static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
    const QDeadlineTimer deadline(15000);
    // Polls for up to 15 seconds. Each pass matches against all stderr gathered so far, so a line
    // split over two reads still matches once it is complete.
    while (!deadline.hasExpired()) {
        const QRegularExpressionMatch match = listening.match(log());
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            return;
        }
        // A server that has already exited cannot print the line any more, so stop at once and
        // leave m_port at 0, which makes isListening() false.
        if (m_process.state() == QProcess::NotRunning)
            break;
        m_process.waitForReadyRead(100);
    }
    qWarning("kegui-server did not start: %s", qPrintable(log()));
}

ServerProcess::~ServerProcess() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    terminate();
    // waitForExit gives -1 both on a timeout and on a crash exit, so the state check lets only a
    // process that is still running be killed.
    if (waitForExit(10000) < 0 && m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void ServerProcess::terminate() {
    m_process.terminate();
}

// Sends SIGKILL by pid and does not wait; a later waitForExit then sees a crash exit and returns
// -1.
void ServerProcess::kill() {
    ::kill(pid_t(m_process.processId()), SIGKILL);
}

int ServerProcess::waitForExit(int ms) {
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(ms))
        return -1;
    // Drains the last stderr into m_log, so output written just before exit is kept.
    log();
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString ServerProcess::log() {
    // readAllStandardError removes what it returns from the channel, so each read is appended, and
    // the whole stderr so far is returned, not only the new bytes.
    m_log += QString::fromUtf8(m_process.readAllStandardError());
    return m_log;
}

} // namespace kegui::test

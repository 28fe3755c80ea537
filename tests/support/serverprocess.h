#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kegui::test {

// A throw-away TLS certificate and key for 127.0.0.1 and localhost (or the
// host name given), made with openssl.
struct Certificate {
    explicit Certificate(const QString& hostName = QStringLiteral("localhost"));
    QTemporaryDir dir;
    QString cert() const { return dir.filePath(QStringLiteral("cert.pem")); }
    QString key() const { return dir.filePath(QStringLiteral("key.pem")); }
};

// The certificate most tests share, made once per test program.
const Certificate& sharedCertificate();

// A real kegui-server on 127.0.0.1 and a free port over a database folder,
// stopped (SIGTERM, then killed) when the test ends.
class ServerProcess {
public:
    ServerProcess(const QString& databaseDir, const QStringList& extraArguments = {},
                  const Certificate& certificate = sharedCertificate());
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // False when it did not come up listening; log() says why.
    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    QString caFile() const { return m_ca; }

    void terminate();
    void kill();
    // Waits for the process to end; its exit code, or -1.
    int waitForExit(int ms = 10000);
    // What the server wrote to stderr so far.
    QString log();

private:
    QProcess m_process;
    QString m_log;
    QString m_ca;
    quint16 m_port = 0;
};

} // namespace kegui::test

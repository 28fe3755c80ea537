// kegui-server: the middleware many Kegui clients share: TLS, logins checked
// here, statements run on the one database, writes audited.
#include "server/server.h"
#include "server/serverlog.h"
#include "server/serversettings.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Both ends of a socketpair: the handler writes to [1] and the notifier reads [0]. They are -1
// until socketpair fills them.
int signalPipe[2] = {-1, -1};

// Does nothing but write one byte, which wakes the event loop. The shutdown work itself runs
// there.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kegui-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KEGUI_VERSION));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QTextStream err(stderr);

    kegui::server::ServerSettings settings;
    QString help;
    // Parsed before the help check so that help is filled in. --help and --version win over a
    // parse problem; a problem alone exits with status 2.
    const QString problem = kegui::server::ServerSettings::parse(arguments, settings, &help);
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        QTextStream(stdout) << help;
        return 0;
    }
    if (arguments.contains(QLatin1String("--version")) || arguments.contains(QLatin1String("-v"))) {
        QTextStream(stdout) << "kegui-server " << KEGUI_VERSION << '\n';
        return 0;
    }
    if (!problem.isEmpty()) {
        err << "kegui-server: " << problem << "\n(kegui-server --help lists the options)\n";
        return 2;
    }

    // Initialised before the server is made, and cleaned up after the event loop ends.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    kegui::server::Server server(settings);
    if (const QString failure = server.start(); !failure.isEmpty()) {
        err << "kegui-server: " << failure << '\n';
        curl_global_cleanup();
        return 1;
    }

    // SIGTERM (systemd's stop) and SIGINT end the server cleanly, from the
    // event loop rather than the signal handler.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        err << "kegui-server: cannot set up the signal pipe\n";
        return 1;
    }
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    // Reads the byte to drain the pair, then asks the server to shut down; the quit comes later,
    // when the server emits stopped.
    QObject::connect(&notifier, &QSocketNotifier::activated, &server, [&] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
        server.shutdown();
    });
    // Queued, so quit runs after the call that emitted stopped has returned.
    QObject::connect(&server, &kegui::server::Server::stopped, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    struct sigaction action = {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    // Calls interrupted by the signal are resumed rather than failing.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A write to a client that has gone then returns an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    const int status = app.exec();
    curl_global_cleanup();
    // Logged after the event loop has returned and curl is cleaned up.
    kegui::server::logLine(QStringLiteral("stopped"));
    return status;
}

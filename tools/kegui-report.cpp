// kegui-report: makes the program detail sheets and summaries of a year's
// units as PDF files, without a window, for a server's nightly job.
#include "data/dberror.h"
#include "data/dm.h"
#include "data/embeddedbackend.h"
#include "reports/batchprint.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

using namespace kegui;

// Printed for --help and -h, and after every argument or setup Failure.
const char usage[] = "Usage:\n"
                     "  kegui-report DIR --year YEAR [--unit CODE | --college CODE | --all]\n"
                     "               [--detail] [--summary] --out FOLDER\n"
                     "      Make the reports of the embedded database in DIR as PDF files in\n"
                     "      FOLDER (made when missing), one a report, named YEAR_UNIT_PROGRAM.pdf\n"
                     "      (YEAR_UNIT_summary.pdf for a summary), with index.csv listing unit,\n"
                     "      program, file and pages of each. --unit takes one unit (its year unit\n"
                     "      code), --college every unit of a college (the college's year unit\n"
                     "      code), --all (the default) every unit of the year. --detail makes the\n"
                     "      program detail sheets, --summary the program summaries; neither makes\n"
                     "      both. A progress line goes to stderr; SIGINT or SIGTERM stops after\n"
                     "      the report under way, leaving only complete files.\n"
                     "Exit status: 0 when every report was made, 2 when some failed (listed on\n"
                     "stderr; the others were made), 3 when stopped, 1 when nothing could run.\n";

// Thrown for bad arguments or an impossible run. main catches it, prints its text followed by the
// usage, and returns exit status 1.
class Failure {
public:
    explicit Failure(QString message)
        : text(std::move(message)) {}
    QString text;
};

// sig_atomic_t is the type a signal handler may write. The loop in run reads it only between
// reports, so a stop takes effect after the report under way.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) {
    stopRequested = 1;
}

// One shared buffered stream over stderr; callers flush it so the progress line appears at once.
QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// Rounds up to whole seconds and prints m:ss. For example, 61001 ms becomes 62 s, printed as
// "1:02", and 0 ms prints "0:00".
QString clock(qint64 ms) {
    const qint64 seconds = (ms + 999) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The first argument must be the database folder; the options may follow in any order. The last
// scope option sets the scope, but giving more than one is refused after the loop. Scope defaults
// to the whole year. For example, neither --detail nor --summary sets both flags true, while
// --detail alone makes details only.
BatchRequest parse(QStringList args, QString& dir) {
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
        throw Failure(QStringLiteral("a database folder is needed"));
    dir = args.takeFirst();
    BatchRequest request;
    request.scope = BatchScope::Year;
    request.userIsAdmin = QStringLiteral("true");
    bool detail = false;
    bool summary = false;
    int scopes = 0;
    // Takes the value after an option, throwing when the arguments ran out.
    auto value = [&args](const QString& option) {
        if (args.isEmpty())
            throw Failure(option + QStringLiteral(" needs a value"));
        return args.takeFirst();
    };
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--year")) {
            request.year = value(option);
        } else if (option == QLatin1String("--unit")) {
            request.scope = BatchScope::Unit;
            request.depyrCode = value(option);
            ++scopes;
        } else if (option == QLatin1String("--college")) {
            request.scope = BatchScope::College;
            request.collegeCode = value(option);
            ++scopes;
        } else if (option == QLatin1String("--all")) {
            request.scope = BatchScope::Year;
            ++scopes;
        } else if (option == QLatin1String("--detail")) {
            detail = true;
        } else if (option == QLatin1String("--summary")) {
            summary = true;
        } else if (option == QLatin1String("--out")) {
            request.folder = value(option);
        } else {
            throw Failure(QStringLiteral("unknown option %1").arg(option));
        }
    }
    bool yearIsNumber = false;
    // A missing --year leaves the year empty, which fails this check as well.
    request.year.toInt(&yearIsNumber);
    if (!yearIsNumber)
        throw Failure(QStringLiteral("--year needs a year such as 115"));
    if (request.folder.isEmpty())
        throw Failure(QStringLiteral("--out needs a folder"));
    if (scopes > 1)
        throw Failure(QStringLiteral("give one of --unit, --college and --all"));
    request.details = detail || !summary;
    request.summaries = summary || !detail;
    return request;
}

int run(const QStringList& args) {
    QString dir;
    const BatchRequest request = parse(args, dir);
    // mkpath also succeeds when the folder exists already.
    if (!QDir().mkpath(request.folder))
        throw Failure(QStringLiteral("cannot make the folder %1").arg(request.folder));

    auto backend = std::make_unique<EmbeddedBackend>(dir);
    backend->openLocal();
    TDM dm(std::move(backend));
    BatchPrint batch(dm, request);
    // plan fills the item list. An empty plan is a Failure, exit status 1, before any file is
    // made.
    batch.plan();
    const int total = int(batch.items().size());
    if (total == 0)
        throw Failure(QStringLiteral("nothing to make: no report of year %1 in that scope")
                          .arg(request.year));

    // Until here SIGINT and SIGTERM keep their default action and end the program at once; from
    // here they only set the flag.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    // On a terminal the progress line is rewritten in place; in a log each
    // report gets a line of its own.
    const bool terminal = isatty(fileno(stderr));
    QElapsedTimer elapsed;
    elapsed.start();
    while (!batch.finished() && !stopRequested) {
        const BatchItem& item = batch.items().at(batch.next());
        // next() is the index of the item about to be made, so it also counts those already done.
        // The time left scales the elapsed time by the rest. For example, 30000 ms after 3 of 10
        // gives 30000·7/3 = 70000 ms, printed as "1:10".
        const int done = batch.next();
        const QString left =
            done == 0 ? QStringLiteral("-:--") : clock(elapsed.elapsed() * (total - done) / done);
        // On a terminal, \r returns to the line start and \x1b[K clears what the previous, longer
        // line left behind.
        err() << (terminal ? QStringLiteral("\r") : QString())
              << QStringLiteral("[%1/%2] %3 %4 %5 (%6 left)")
                     .arg(done + 1)
                     .arg(total)
                     .arg(item.unit.depyr_code, item.unitName,
                          item.programId.isEmpty() ? QStringLiteral("學程總表") : item.programName,
                          left)
              << (terminal ? QStringLiteral("\x1b[K") : QStringLiteral("\n"));
        err().flush();
        batch.makeNext();
        // The log of statements would grow with every report.
        dm.clearStatementLog();
    }
    if (terminal)
        err() << '\n';

    // Runs after a stop too, so the index lists what was made before it.
    const QString indexFailure = batch.writeIndex();
    if (!indexFailure.isEmpty())
        throw Failure(
            QStringLiteral("cannot write %1: %2").arg(BatchPrint::indexName(), indexFailure));
    const QList<BatchItem> failed = batch.failures();
    for (const BatchItem& item : failed)
        err() << "failed: " << item.unit.depyr_code << ' ' << item.unitName << ' '
              << (item.programId.isEmpty() ? QStringLiteral("學程總表") : item.programName) << ": "
              << item.failure << '\n';
    err() << batch.madeCount() << " of " << total << " reports made in "
          << QDir(request.folder).absolutePath() << (stopRequested ? " (stopped)" : "") << '\n';
    err().flush();
    // A stop takes precedence over failures for the exit status.
    if (stopRequested)
        return 3;
    return failed.isEmpty() ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    // Without a display: the reports are laid out and written, never shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    // --help or -h anywhere among the arguments prints the usage and runs nothing.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    try {
        return run(args);
    } catch (const Failure& failure) {
        err() << "kegui-report: " << failure.text << '\n' << usage;
    } catch (const DbError& error) {
        // Database errors print their message without the usage, since the arguments were fine.
        err() << "kegui-report: " << error.message() << '\n';
    }
    return 1;
}

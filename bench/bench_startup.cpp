// Start-up: the time from starting `kegui` until its login page has been
// shown (offscreen), against the floor of any Qt Widgets program, a minimal
// window with one tab page, started the same way. The first start, which makes
// the demo database, is measured apart.
//
// Each start is a new process with its own settings and data folders, started
// with KEGUI_QUIT_WHEN_SHOWN so that it quits once its window is up; the time
// is the wall time until the process has ended.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <string_view>
#include <vector>

namespace {

QString self; // this program, started with --floor for the minimal window

// The minimal program: one window with one tab page, quit once shown.
int floorWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QTabWidget window;
    window.addTab(new QWidget, QStringLiteral("登入&L"));
    window.resize(891, 783);
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}

// Settings and data folders of their own, so that no user's settings or
// database take part.
QProcessEnvironment environment(const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KEGUI_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    return env;
}

// Seconds from starting the program until it has ended; negative when it
// failed.
double start(const QString& program, const QStringList& arguments, const QTemporaryDir& home) {
    QProcess process;
    process.setProcessEnvironment(environment(home));
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start();
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e9;
}

double floorOnce(const QTemporaryDir& home) {
    return start(self, {QStringLiteral("--floor")}, home);
}

double keguiOnce(const QTemporaryDir& home) {
    return start(QStringLiteral(KEGUI_APP), {}, home);
}

// The floor's median over a few starts, for the ratio counters.
double floorMedian() {
    static const double median = [] {
        QTemporaryDir home;
        std::vector<double> times;
        for (int i = 0; i < 7; ++i)
            times.push_back(floorOnce(home));
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }();
    return median;
}

template <typename Start>
void run(benchmark::State& state, Start once, const QTemporaryDir& home, bool fresh) {
    std::vector<double> times;
    for (auto _ : state) {
        if (fresh)
            QDir(home.filePath(QStringLiteral("data"))).removeRecursively();
        const double seconds = once(home);
        if (seconds < 0) {
            state.SkipWithError("the program did not start and quit cleanly");
            return;
        }
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    state.counters["median_ms"] = median * 1000;
    state.counters["vs_floor"] = median / floorMedian();
}

void BM_StartMinimalWindow(benchmark::State& state) {
    QTemporaryDir home;
    run(state, floorOnce, home, false);
}

// The usual start: the embedded demo database exists already.
void BM_StartKegui(benchmark::State& state) {
    QTemporaryDir home;
    if (keguiOnce(home) < 0) { // makes the demo database, not measured
        state.SkipWithError("kegui did not start");
        return;
    }
    run(state, keguiOnce, home, false);
}

// The very first start, which makes the demo database.
void BM_StartKeguiFirstTime(benchmark::State& state) {
    QTemporaryDir home;
    run(state, keguiOnce, home, true);
}

BENCHMARK(BM_StartMinimalWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartKegui)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_StartKeguiFirstTime)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--floor")
        return floorWindow(argc, argv);
    QCoreApplication app(argc, argv);
    self = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

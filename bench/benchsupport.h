#pragma once
// What the benchmarks share: a fixture made on first use, the scale
// database, and Kegui's application object around the registered benchmarks.
#include "app/application.h"
#include "data/embeddeddb.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <memory>

namespace kegui::bench {

// A fixture made on first use and dropped before the application object.
// T says in `failure` why it could not be made ready.
template <class T> class MadeOnFirstUse {
public:
    T& get() {
        if (!m_made)
            m_made = std::make_unique<T>();
        return *m_made;
    }
    // False, with the benchmark skipped for the fixture's reason, when the
    // fixture is not ready.
    bool ready(benchmark::State& state) {
        if (get().failure.isEmpty())
            return true;
        state.SkipWithError(qPrintable(get().failure));
        return false;
    }
    void reset() { m_made.reset(); }

private:
    std::unique_ptr<T> m_made;
};

// Makes the whole-university database of `kegui-sql init --scale 1` at `path`.
inline void createScaleDatabase(const QString& path) {
    embedded::CreateOptions options;
    options.content = embedded::Content::Scale;
    options.scale = 1;
    embedded::createDatabase(path, options);
}

// Runs the registered benchmarks inside Kegui's application object, on the
// offscreen platform unless another is set; `beforeExit` runs while the
// application object still stands.
template <class BeforeExit> int runInApplication(int argc, char** argv, BeforeExit beforeExit) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return beforeExit();
}

inline int runInApplication(int argc, char** argv) {
    return runInApplication(argc, argv, [] { return 0; });
}

} // namespace kegui::bench

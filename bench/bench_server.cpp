// An office at work: 20 desks at once, each making 100 edits (program add
// and update, subject add with new keys, orders) through one kegui-server on
// one embedded database, against a single desk alone. Reports lost or
// duplicated rows and keys, and the 99th percentile of a statement's time
// with 20 desks as a ratio to one desk's (the goal is at most 3).
#include "benchsupport.h"
#include "support/fixture.h"
#include "support/officeload.h"

#include <benchmark/benchmark.h>

#include <QSet>
#include <algorithm>

using namespace kegui;
using namespace kegui::test;

namespace {

double percentile(QList<qint64> times, double share) {
    if (times.isEmpty())
        return 0;
    std::sort(times.begin(), times.end());
    return double(times[qsizetype(double(times.size() - 1) * share)]);
}

double singleDeskP99 = 0;

void office(benchmark::State& state) {
    const int desks = int(state.range(0));
    const int edits = 100;
    double lost = 0;
    double duplicated = 0;
    double statementP99 = 0;
    double statementP50 = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AppFixture fx(AppFixture::Via::Server);
        Office office{fx.server()->port(),
                      fx.server()->caFile(),
                      AppFixture::accountWithRole(QStringLiteral("課務組")).account,
                      AppFixture::password,
                      QStringLiteral("115"),
                      QStringLiteral("MAT_"),
                      QStringLiteral("MAT_115B0001")};
        state.ResumeTiming();
        const QList<DeskResult> results = runOffice(office, desks, edits);
        state.PauseTiming();
        QList<qint64> times;
        QStringList programs;
        QStringList subjects;
        for (const DeskResult& desk : results) {
            if (!desk.error.isEmpty())
                state.SkipWithError(qPrintable(desk.error));
            times << desk.statementNs;
            programs << desk.programKeys;
            subjects << desk.subjectKeys;
        }
        const int expectedPrograms = desks * ((edits + 3) / 4);
        const int expectedSubjects = desks * ((edits + 1) / 4);
        const int storedPrograms =
            fx.scalar(QStringLiteral("select count(distinct program_id) from "
                                     "tavo_dbase..rule_program_basic where program_name like "
                                     "'desk %'"))
                .toInt();
        const int storedSubjects =
            fx.scalar(QStringLiteral("select count(*) from tavo_dbase..rule_program_relation r "
                                     "join tavo_dbase..rule_subject s on "
                                     "r.subject_sysno=s.subject_sysno where s.subject_name like "
                                     "'desk %'"))
                .toInt();
        lost += (expectedPrograms - storedPrograms) + (expectedSubjects - storedSubjects);
        duplicated += (programs.size() - QSet<QString>(programs.begin(), programs.end()).size()) +
                      (subjects.size() - QSet<QString>(subjects.begin(), subjects.end()).size());
        statementP99 = percentile(times, 0.99);
        statementP50 = percentile(times, 0.5);
        state.ResumeTiming();
    }
    if (desks == 1)
        singleDeskP99 = statementP99;
    state.counters["lost_rows"] = lost;
    state.counters["duplicate_keys"] = duplicated;
    state.counters["p99_ms"] = statementP99 / 1e6;
    state.counters["p50_ms"] = statementP50 / 1e6;
    if (desks > 1 && singleDeskP99 > 0)
        state.counters["p99_vs_one_desk"] = statementP99 / singleDeskP99;
}

} // namespace

// One desk first: the others' p99 is reported against it.
BENCHMARK(office)
    ->Arg(1)
    ->Arg(20)
    ->ArgName("desks")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

int main(int argc, char** argv) {
    return bench::runInApplication(argc, argv);
}

// The subject grid of a 100-subject program through kegui-server over a slow
// link (every answer 5 ms late): the grid's statements one per round trip
// against the batched form (the describers of all rows in one request).
// The batched form should be at least ten times faster; both must show the
// same grid, which the run checks and reports.
#include "benchsupport.h"
#include "data/remotebackend.h"
#include "rules/subjectdetailpage.h"
#include "support/fixture.h"
#include "support/forwardingbackend.h"
#include "support/sheets.h"
#include "widgets/stringgrid.h"

#include <QComboBox>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kegui;
using namespace kegui::test;

namespace {

const QString unit = QStringLiteral("MAT_115B0001");
const QString program = QStringLiteral("1150000004");

// The remote backend as a client without batching sees it: every query of a
// batch is its own round trip.
class OneByOne final : public ForwardingBackend {
public:
    using ForwardingBackend::ForwardingBackend;
    BatchResult queryMany(const QStringList& texts) override { return Backend::queryMany(texts); }
};

// The program grows to 100 subjects, the later ones with a prerequisite.
void fillProgram(AppFixture& fx) {
    const int have = fx.scalar(QStringLiteral("select count(*) from "
                                              "tavo_dbase..rule_program_relation where "
                                              "program_id=%1 and depyr_code='%2'")
                                   .arg(program, unit))
                         .toInt();
    for (int i = have; i < 100; ++i) {
        const QString sysno = QString::number(1159000000 + i);
        fx.sql(QStringLiteral("insert into tavo_dbase..rule_subject (subject_sysno, rule_year, "
                              "dep_id, depyr_code, subject_id, subject_name, subject_engname, "
                              "subject_credit, create_date, update_date) values (%1, 115, 'MAT_', "
                              "'%2', 'B%3', '數學專題%3', 'Topic %3', 2, getdate(), getdate())")
                   .arg(sysno, unit)
                   .arg(i));
        fx.sql(QStringLiteral("insert into tavo_dbase..rule_program_relation (rule_year, dep_id, "
                              "depyr_code, program_id, subject_sysno, subject_level, "
                              "subject_seme, subject_must_sele, subject_note, subject_seq, "
                              "create_date, update_date) values (115, 'MAT_', '%1', %2, %3, '3', "
                              "'1', '選', '', %4, getdate(), getdate())")
                   .arg(unit, program, sysno)
                   .arg(100 + i * 10));
        if (i % 2 == 0)
            fx.sql(QStringLiteral("insert into tavo_dbase..rule_subject_previous (rule_year, "
                                  "dep_id, depyr_code, program_id, subject_sysno, pre_type, "
                                  "pre_subject_sysno, create_date, update_date) values (115, "
                                  "'MAT_', '%1', %2, %3, '*', %4, getdate(), getdate())")
                       .arg(unit, program, sysno, QString::number(1159000000 + i - 1)));
    }
}

std::map<bool, QStringList> grids;

void subjectGrid(benchmark::State& state) {
    const bool batched = state.range(0) == 1;
    AppFixture fx(AppFixture::Via::Server,
                  [batched](std::unique_ptr<Backend> inner) -> std::unique_ptr<Backend> {
                      if (batched)
                          return inner;
                      return std::make_unique<OneByOne>(std::move(inner));
                  },
                  {QStringLiteral("--reply-delay-ms"), QStringLiteral("5")});
    fillProgram(fx);
    enterUnit(fx, unit);
    SubjectDetailPage& page = *fx.window().subjectDetailPage;
    for (auto _ : state)
        chooseEntry(page.cmb_program_id, program);
    QStringList cells;
    for (int column = 0; column < page.adg_bs_det->columnCount(); ++column)
        cells << gridColumn(page.adg_bs_det, column);
    grids[batched] = cells;
    state.counters["rows"] = double(page.adg_bs_det->rowCount() - 1);
    if (!fx.prompt().errors().isEmpty())
        state.SkipWithError(qPrintable(fx.prompt().errors().join(QLatin1Char('\n'))));
}

} // namespace

BENCHMARK(subjectGrid)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("batched")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

int main(int argc, char** argv) {
    return bench::runInApplication(argc, argv, [] {
        if (grids.size() == 2)
            std::printf("the same grid both ways: %s (%lld cells)\n",
                        grids[false] == grids[true] ? "yes" : "NO",
                        static_cast<long long>(grids[true].size()));
        return 0;
    });
}

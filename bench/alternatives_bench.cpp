// The search for alternatives of one design per converter on the shipped catalogues (QX_BENCH_DATA
// names their folder; bench/run_all passes data/): every part each reader could have chosen for
// each position, every set reviewed and ranked. The catalogues are read anew at every search, as
// the dialogue reads them. Each run reports how many sets it reviewed.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "cli/design_outcome.hpp"
#include "cli/requests.hpp"
#include "converters/registry.hpp"

namespace {

using qx::cli::given_number;
using qx::cli::given_text;
using qx::cli::given_values;

const char* data_folder() {
  const char* folder = std::getenv("QX_BENCH_DATA");
  return folder != nullptr ? folder : "data";
}

struct converter_design {
  const char* name;
  qx::converter_kind kind;
  given_values values;
};

given_values with_ambient(given_values values) {
  values.emplace_back("Tamax", given_number(50));
  values.emplace_back("Tamin", given_number(0));
  return values;
}

// Designs with findings, each with the thermal check of the T package: the step-down design whose
// loop crosses over too fast with too little margin and whose divider is off, the buck-boost
// whose switch peaks over its limit, the boost whose output capacitor has too little voltage
// margin, and a flyback of three outputs, where the combinations are most.
const converter_design& design_of(int index) {
  static const converter_design designs[] = {
      {"buck", qx::converter_kind::buck,
       with_ambient({{"Vinmin", given_number(8)},
                     {"Vinmax", given_number(20)},
                     {"Vout", given_number(3.3)},
                     {"Ilmax", given_number(1)},
                     {"Diode", given_text("S")},
                     {"package", given_text("T")}})},
      {"buckboost", qx::converter_kind::buckboost,
       with_ambient({{"Vinmin", given_number(5)},
                     {"Vinmax", given_number(10)},
                     {"Vout", given_number(-12)},
                     {"Ilmax", given_number(0.15)},
                     {"Diode", given_text("S")},
                     {"package", given_text("T")}})},
      {"boost", qx::converter_kind::boost,
       with_ambient({{"Vinmin", given_number(9)},
                     {"Vinmax", given_number(12)},
                     {"Vout", given_number(24)},
                     {"Ilmax", given_number(0.1)},
                     {"Ilmin", given_number(0.01)},
                     {"Diode", given_text("S")},
                     {"package", given_text("T")}})},
      {"flyback", qx::converter_kind::flyback,
       with_ambient({{"outputs", given_number(3)},
                     {"Vinmin", given_number(10)},
                     {"Vinmax", given_number(15)},
                     {"Vout1", given_number(5)},
                     {"Ilmax1", given_number(0.5)},
                     {"Ilmin1", given_number(0.1)},
                     {"Diode1", given_text("S")},
                     {"Vout2", given_number(12)},
                     {"Ilmax2", given_number(0.2)},
                     {"Ilmin2", given_number(0.02)},
                     {"Diode2", given_text("F")},
                     {"Vout3", given_number(-12)},
                     {"Ilmax3", given_number(0.2)},
                     {"Ilmin3", given_number(0.02)},
                     {"Diode3", given_text("F")},
                     {"transformer", given_text("continuous")},
                     {"package", given_text("T")}})},
  };
  return designs[index];
}

void search_alternatives(benchmark::State& state) {
  const converter_design& c = design_of(static_cast<int>(state.range(0)));
  state.SetLabel(c.name);
  const qx::catalogue_files files(data_folder(), qx::catalogue_reading::every_scan);
  const qx::cli::design_outcome outcome =
      qx::cli::run_request(qx::cli::make_request(c.kind, c.values), files);
  if (!outcome.run.designed()) {
    state.SkipWithError("the design stopped at a broken rule");
    return;
  }
  std::size_t reviewed = 0;
  for (auto _ : state) {
    const qx::design_alternatives found =
        qx::descriptor_of(outcome.model)
            .find_alternatives(outcome.model, files, qx::alternatives::most_sets_per_design, true);
    reviewed = found.result.reviewed;
    benchmark::DoNotOptimize(found);
  }
  state.counters["sets_reviewed"] = static_cast<double>(reviewed);
}

BENCHMARK(search_alternatives)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

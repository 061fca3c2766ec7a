// The benchmark programs' main: the rows run and print as usual, and a row that carries a bound (its
// "bound_ms" counter, see bench_bounds.h) and took more CPU time per iteration than the bound makes
// the program fail, so that the short run of every benchmark checks the bounds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

class BoundCheckingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations <= 0) continue;
      const auto bound = run.counters.find("bound_ms");
      if (bound == run.counters.end()) continue;
      const double ms = 1000.0 * run.cpu_accumulated_time / static_cast<double>(run.iterations);
      if (ms <= bound->second.value) continue;
      std::fprintf(stderr, "%s: %.2f ms of CPU time per iteration, over its bound of %.2f ms\n",
                   run.benchmark_name().c_str(), ms, bound->second.value);
      ++over;
    }
  }
  int over = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BoundCheckingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.over == 0 ? 0 : 1;
}

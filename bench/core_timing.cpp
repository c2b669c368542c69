// The searches of search_bench timed in one process without Google Benchmark, so that the same
// source runs natively and on the WebAssembly core (node): web_vs_native.py runs both side by
// side and gives the ratio. Prints one tab-separated line a request: its label; the milliseconds
// of one search and of one 最高防御 search (MeanMs) and of reading the request's inputs from the
// database (apart: under node every read of the file system from a thread waits for node's main
// thread, which the web page, whose core reads its files in memory on its own thread, never
// does); and the builds each found.
//   core_timing SHIPPED_TEST_DB WIDE_TEST_DB [LABEL]   (one request, or every request)
#include <time.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_requests.h"
#include "engine/match_engine.h"
#include "engine/search_inputs.h"
#include "engine/search_run.h"
#include "engine/strongest_builds.h"
#include "store/match_database.h"
#include "store/report.h"

namespace {

double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The mean time of `work` once it is warm: a first run that takes under a second is not counted
// (the WebAssembly engine compiles code as it first runs; natively caches fill), then as many runs
// as fit in about half a second, at least one.
template <typename Work>
double MeanMs(Work work) {
  double start = NowMs();
  work();
  if (NowMs() - start >= 1000) return NowMs() - start;
  int runs = 0;
  start = NowMs();
  do {
    work();
    ++runs;
  } while (NowMs() - start < 500);
  return (NowMs() - start) / runs;
}

// The catalogue at `path` where the searches read it. Under node the core keeps it in memory, as
// the web page does: reading the real file system from a thread goes through node's main thread
// at each read, which the page never does.
std::string CatalogueCopy(const char* path, const char* name) {
#ifdef __EMSCRIPTEN__
  MAIN_THREAD_EM_ASM(
      { FS.writeFile(UTF8ToString($1), require('fs').readFileSync(UTF8ToString($0))); }, path,
      name);
  return name;
#else
  (void)name;
  return path;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: core_timing SHIPPED_TEST_DB WIDE_TEST_DB [LABEL]\n");
    return 2;
  }
  const std::string only = argc > 3 ? argv[3] : "";
  vexa::InstallReporter([](const vexa::Message&) -> bool { std::abort(); });
  std::unique_ptr<vexa::CMatchDatabase> shipped =
      vexa::OpenCopyOf(CatalogueCopy(argv[1], "/shipped.db"));
  vexa::UseBenchCharm(*shipped);
  std::unique_ptr<vexa::CMatchDatabase> wide = vexa::OpenCopyOf(CatalogueCopy(argv[2], "/wide.db"));
  for (const vexa::Search& search : vexa::Searches()) {
    if (!only.empty() && only != search.label) continue;
    vexa::CMatchDatabase& db = search.wide ? *wide : *shipped;
    vexa::CMatchEngine engine(db);  // the skill point tables
    const vexa::MatchCondition condition = vexa::ConditionOf(search);
    const double prepareStart = NowMs();
    const vexa::SearchInputs inputs = vexa::PrepareSearch(db, engine.Tables(), condition);
    const double prepareMs = NowMs() - prepareStart;

    std::atomic<bool> stop{false};
    size_t found = 0;
    const double searchMs =
        MeanMs([&] { found = vexa::RunSearch(engine.Tables(), inputs, stop, {}).Results.size(); });
    size_t strongestFound = 0;
    const double strongestMs = MeanMs([&] {
      strongestFound = vexa::RunStrongestSearch(db.Catalogue(), engine.Tables(), inputs,
                                                vexa::kMaxResults, stop, {})
                           .Builds.size();
    });
    std::printf("%s\t%.3f\t%.3f\t%.3f\t%zu\t%zu\n", search.label, searchMs, strongestMs, prepareMs,
                found, strongestFound);
    std::fflush(stdout);
  }
  return 0;
}

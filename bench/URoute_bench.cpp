// Throughput of routing and the clean-up filters on synthetic include trees of 10k, 100k and
// 1M lines of routing, with the heap's peak growth per byte of routing text.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <random>
#include <string>

#ifdef _WIN32
#include <malloc.h>
#define HEAP_BLOCK_SIZE _msize
#else
#include <malloc.h>
#define HEAP_BLOCK_SIZE malloc_usable_size
#endif

#include "bench/UIncludeTree.h"
#include "core/effective/UDeleteComments.h"
#include "core/effective/UDeleteDoubles.h"
#include "core/effective/UEngine.h"
#include "core/route/URouteCfg.h"
#include "core/text/UCustomString.h"

// Heap accounting: every allocation of the program passes here, so the peak that one run of
// an operation adds can be read off. The replaced operators pair malloc with free on purpose;
// the compiler cannot see that through inlining.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
size_t heapInUse = 0;
size_t heapPeak = 0;
}  // namespace

void* operator new(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  heapInUse += HEAP_BLOCK_SIZE(p);
  if (heapInUse > heapPeak) heapPeak = heapInUse;
  return p;
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept {
  if (!p) return;
  heapInUse -= HEAP_BLOCK_SIZE(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace {

struct TTree {
  std::string Dir;
  std::string Top;
  std::string Routing;
  int Lines = 0;
};

std::filesystem::path benchRoot;

// One tree per size and kind of line end, written on first use and kept for the whole run.
const TTree& TreeFor(int lines, bool crLf) {
  static std::map<std::pair<int, bool>, TTree> trees;
  TTree& tree = trees[{lines, crLf}];
  if (tree.Dir.empty()) {
    std::string name = crLf ? "crlf" : "lf";
    name += std::to_string(lines);
    tree.Dir = (benchRoot / name / "").string();
    std::filesystem::create_directories(tree.Dir);
    tree.Top = WriteIncludeTree(tree.Dir, ShapeForRoutingLines(lines, crLf));
    tree.Routing = BuildRouting(tree.Top, "bench.cfg", tree.Dir);
    tree.Lines = LineCount(tree.Routing);
  }
  return tree;
}

std::string Effective(const TTree& tree) {
  return DeleteDoubles(DeleteComments(BuildRouting(tree.Top, "bench.cfg", tree.Dir)));
}

// Runs the operation once outside the timing to measure its peak heap growth, then times it.
template <typename Op>
void Measure(benchmark::State& state, Op op, bool crLf = true) {
  const TTree& tree = TreeFor(static_cast<int>(state.range(0)), crLf);
  const size_t base = heapInUse;
  heapPeak = base;
  benchmark::DoNotOptimize(op(tree));
  const double peak = static_cast<double>(heapPeak - base);
  for (auto _ : state) benchmark::DoNotOptimize(op(tree));
  const double bytes = static_cast<double>(tree.Routing.size());
  state.counters["MB/s"] =
      benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["ns/line"] = benchmark::Counter(
      static_cast<double>(tree.Lines) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["lines"] = tree.Lines;
  state.counters["routingMB"] = bytes / 1e6;
  state.counters["peakHeap/routing"] = peak / bytes;
}

void BM_BuildRouting(benchmark::State& state) {
  Measure(state, [](const TTree& t) { return BuildRouting(t.Top, "bench.cfg", t.Dir); });
}
// The same trees written with bare LF line ends: the same routing, at the same speed.
void BM_BuildRoutingLf(benchmark::State& state) {
  Measure(
      state, [](const TTree& t) { return BuildRouting(t.Top, "bench.cfg", t.Dir); }, false);
}
void BM_DeleteComments(benchmark::State& state) {
  Measure(state, [](const TTree& t) { return DeleteComments(t.Routing); });
}
void BM_DeleteDoubles(benchmark::State& state) {
  Measure(state, [](const TTree& t) { return DeleteDoubles(t.Routing); });
}
void BM_Effective(benchmark::State& state) { Measure(state, Effective); }
// The command-line tool's effective: comments dropped while routing, doubles removed in the
// routing's own memory, lines joined by LF.
void BM_EffectiveOnePass(benchmark::State& state) {
  Measure(state, [](const TTree& t) {
    return BuildEffectiveReport(t.Top, "bench.cfg", t.Dir, MaxRoutingSize, false, MaxRoutingRead,
                                "\n")
        .Text;
  });
}

#define ROUTING_SIZES Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_BuildRouting)->ROUTING_SIZES;
BENCHMARK(BM_BuildRoutingLf)->ROUTING_SIZES;
BENCHMARK(BM_DeleteComments)->ROUTING_SIZES;
BENCHMARK(BM_DeleteDoubles)->ROUTING_SIZES;
BENCHMARK(BM_Effective)->ROUTING_SIZES;
BENCHMARK(BM_EffectiveOnePass)->ROUTING_SIZES;

}  // namespace

int main(int argc, char** argv) {
  benchRoot = std::filesystem::temp_directory_path() /
              ("vostrel-bench-" + std::to_string(std::random_device{}()));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(benchRoot, ec);
  return 0;
}

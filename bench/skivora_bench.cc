// Benchmarks of the engine: template filling against memcpy, a large
// generation with its peak memory, argument resolution's scaling, and the
// whole program against /bin/true with the same arguments and against an earlier build.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>

#include "main/command_line.h"
#include "slideshow/fill_template.h"
#include "slideshow/slideshow.h"
#include "tests/temp_dir.h"

// Heap accounting, to report a generation's peak memory.
namespace {
std::atomic<size_t> g_heap_now{0}, g_heap_peak{0};
}  // namespace

void* operator new(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  const size_t now = g_heap_now += malloc_usable_size(p);
  size_t peak = g_heap_peak.load();
  while (now > peak && !g_heap_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  g_heap_now -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace skivora {
namespace {

constexpr size_t k16MiB = size_t{16} << 20;

// 16 MiB of text with a directive about every KiB, shaped like "ss.js".
const std::string& BigTemplate() {
  static const std::string tmpl = [] {
    std::string t;
    t.reserve(k16MiB + 1024);
    const std::string filler(1018, 'x');
    for (int i = 0; t.size() < k16MiB; ++i) t += filler + (i % 2 ? "%1:s\n" : "%0:d\n");
    t.resize(k16MiB);
    return t;
  }();
  return tmpl;
}

void BM_Memcpy16MiB(benchmark::State& state) {
  const std::string& src = BigTemplate();
  std::string dst(src.size(), '\0');
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}
BENCHMARK(BM_Memcpy16MiB)->Unit(benchmark::kMillisecond);

void BM_FillTemplate16MiB(benchmark::State& state) {
  const std::string& tmpl = BigTemplate();
  const Argument args[] = {int32_t{100000}, std::string_view("photo.jpg")};
  const LeadBytes lead = LeadBytes::CodePage932();
  for (auto _ : state) {
    std::string out = FillTemplate(tmpl, args, lead);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tmpl.size()));
}
BENCHMARK(BM_FillTemplate16MiB)->Unit(benchmark::kMillisecond);

// The same into a buffer kept from the last round, as the memcpy above: the
// filling alone, without the kernel's cost of fresh pages.
void BM_FillTemplate16MiBWarmBuffer(benchmark::State& state) {
  const std::string& tmpl = BigTemplate();
  const Argument args[] = {int32_t{100000}, std::string_view("photo.jpg")};
  const LeadBytes lead = LeadBytes::CodePage932();
  std::string out;
  for (auto _ : state) {
    out.clear();
    AppendFilledTemplate(out, tmpl, args, lead);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * tmpl.size()));
}
BENCHMARK(BM_FillTemplate16MiBWarmBuffer)->Unit(benchmark::kMillisecond);

// One slideshow of 100,000 pictures, written to a temporary folder.
void BM_MakeSlideShow100k(benchmark::State& state) {
  testing::TempDir dir;
  testing::WriteFile(dir / "template/frame.html", "<title>%s</title>");
  testing::WriteFile(dir / "template/ss.js", "var images = new Array(%d);\n%s");
  testing::WriteFile(dir / "template/nav.html", "<p>nav</p>");
  const PathRules& rules = SystemPathRules();
  TStringList paths;
  for (int i = 0; i < 100000; ++i)
    paths.push_back(dir / ("IMG_" + std::to_string(100000 + i) + ".jpg"));

  size_t peak = 0;
  for (auto _ : state) {
    g_heap_peak = g_heap_now.load();
    const size_t base = g_heap_now;
    MakeSlideShow(paths, dir / "template/", rules, SystemDisk());
    peak = std::max(peak, g_heap_peak - base);
  }
  const size_t output = std::filesystem::file_size(dir / "ss.js") +
                        std::filesystem::file_size(dir / "frame.html") +
                        std::filesystem::file_size(dir / "nav.html");
  state.counters["output_MiB"] = static_cast<double>(output) / (1 << 20);
  state.counters["peak_heap_MiB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["peak_per_output"] = static_cast<double>(peak) / static_cast<double>(output);
}
BENCHMARK(BM_MakeSlideShow100k)->Unit(benchmark::kMillisecond);

// N arguments (typed in the wrong letter case) against a folder of 10,000 files.
void BM_ResolveArguments(benchmark::State& state) {
  static testing::TempDir dir;
  static const bool made = [] {
    for (int i = 0; i < 10000; ++i) {
      testing::WriteFile(dir / ("IMG_" + std::to_string(10000 + i) + ".JPG"), "");
    }
    return true;
  }();
  benchmark::DoNotOptimize(made);
  std::vector<std::string> arguments;
  for (int64_t i = 0; i < state.range(0); ++i) {
    arguments.push_back(dir / ("img_" + std::to_string(10000 + i % 10000) + ".jpg"));
  }
  for (auto _ : state) {
    TDirectorySearch search;  // a command line's search: each folder is read once
    for (const std::string& argument : arguments) {
      benchmark::DoNotOptimize(ResolveFileName(argument, search));
    }
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ResolveArguments)
    ->Arg(2500)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

#ifdef SKIVORA_PROGRAM
// The cost of one process: its wall time, and the processor time it took in
// its own code and in the kernel (which waiting for a busy processor does
// not add to).
struct ProcessCost {
  double wall = 0, cpu = 0;
  ProcessCost& operator+=(const ProcessCost& other) {
    wall += other.wall;
    cpu += other.cpu;
    return *this;
  }
};

// Runs `argv` to its end with the environment `env`.
ProcessCost Run(std::vector<char*>& argv, char* const* env) {
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), env) != 0) std::abort();
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

// `count` empty pictures in a folder of their own, made once, as a shell's
// *.jpg names them.
std::vector<std::string>& PictureArguments(int count) {
  static std::map<int, std::pair<testing::TempDir, std::vector<std::string>>> folders;
  auto& [dir, paths] = folders[count];
  if (paths.empty()) {
    for (int i = 0; i < count; ++i) {
      paths.push_back(dir / ("IMG_" + std::to_string(10000 + i) + ".jpg"));
      testing::WriteFile(paths.back(), "");
    }
  }
  return paths;
}

// The argument vector that runs `program` on `paths`.
std::vector<char*> ArgumentVector(std::string& program, std::vector<std::string>& paths) {
  std::vector<char*> argv = {program.data()};
  for (std::string& path : paths) argv.push_back(path.data());
  argv.push_back(nullptr);
  return argv;
}

std::string g_path_var = "PATH=/usr/bin:/bin", g_lang = "LANG=C.UTF-8";
char* const g_env[] = {g_path_var.data(), g_lang.data(), nullptr};

benchmark::Counter PerRun(double seconds) {
  return benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
}

// The whole program in command-line mode without a display, as a shell
// starts it for *.jpg in a folder of 20,000 pictures, against starting
// /bin/true with the same arguments; each round runs both.  The same for the
// stages of the system work alone, the program's floor
// (bench/whole_process_floor.cc).
void BM_WholeProcess20k(benchmark::State& state, std::string program) {
  std::string true_program = "/bin/true";
  std::vector<char*> argv = ArgumentVector(program, PictureArguments(20000));

  ProcessCost program_cost, true_cost;
  for (auto _ : state) {
    argv[0] = true_program.data();
    true_cost += Run(argv, g_env);
    argv[0] = program.data();
    const ProcessCost cost = Run(argv, g_env);
    program_cost += cost;
    state.SetIterationTime(cost.wall);
  }
  state.counters["true_ms"] = PerRun(true_cost.wall);
  state.counters["ratio"] = program_cost.wall / true_cost.wall;
  state.counters["cpu_ms"] = PerRun(program_cost.cpu);
  state.counters["true_cpu_ms"] = PerRun(true_cost.cpu);
  state.counters["cpu_ratio"] = program_cost.cpu / true_cost.cpu;
}

// The program against an earlier build of it (the program file named by
// SKIVORA_BASELINE, its templates beside it) on the same pictures, the two
// taking turns to go first; cpu_ratio above 1 means this build takes more
// processor time.
void BM_AgainstBaseline(benchmark::State& state, std::string baseline) {
  std::string program = SKIVORA_PROGRAM;
  std::vector<char*> argv =
      ArgumentVector(program, PictureArguments(static_cast<int>(state.range(0))));
  ProcessCost program_cost, baseline_cost;
  bool baseline_first = false;
  for (auto _ : state) {
    baseline_first = !baseline_first;
    for (const bool run_baseline : {baseline_first, !baseline_first}) {
      argv[0] = run_baseline ? baseline.data() : program.data();
      const ProcessCost cost = Run(argv, g_env);
      (run_baseline ? baseline_cost : program_cost) += cost;
      if (!run_baseline) state.SetIterationTime(cost.wall);
    }
  }
  state.counters["cpu_ms"] = PerRun(program_cost.cpu);
  state.counters["baseline_cpu_ms"] = PerRun(baseline_cost.cpu);
  state.counters["cpu_ratio"] = program_cost.cpu / baseline_cost.cpu;
}

const bool kWholeProcessRegistered = [] {
  const std::pair<const char*, const char*> programs[] = {{"skivora", SKIVORA_PROGRAM},
                                                          {"floor_folder", SKIVORA_FLOOR "1"},
                                                          {"floor_files", SKIVORA_FLOOR "2"},
                                                          {"floor_arguments", SKIVORA_FLOOR "3"}};
  for (const auto& [name, program] : programs) {
    benchmark::RegisterBenchmark((std::string("BM_WholeProcess20k/") + name).c_str(),
                                 BM_WholeProcess20k, std::string(program))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2);
  }
  if (const char* baseline = std::getenv("SKIVORA_BASELINE")) {
    benchmark::RegisterBenchmark("BM_AgainstBaseline", BM_AgainstBaseline, std::string(baseline))
        ->Arg(20)
        ->Arg(2000)
        ->Arg(20000)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1);
  }
  return true;
}();
#endif

}  // namespace
}  // namespace skivora

BENCHMARK_MAIN();

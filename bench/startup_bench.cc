// Start-up costs of the program as a user meets them, each iteration one
// process: command-line mode without a display (no GUI library may load),
// command-line mode with a display (the window shows a moment, then the
// program ends), and interactive start-up until the window is on screen.
// Run it on an X server: bash scripts/bench.sh startup runs it through
// tests/qt/with-x.sh.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The environment of this process, without DISPLAY and WAYLAND_DISPLAY when
// `with_display` is false.
std::vector<std::string> Environment(bool with_display) {
  std::vector<std::string> env;
  for (char** item = environ; *item; ++item) {
    const std::string entry = *item;
    if (!with_display && (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY="))) {
      continue;
    }
    env.push_back(entry);
  }
  return env;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), envp.data()) != 0) {
    return -1;
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder holding one picture for the command-line runs.
class Pictures {
 public:
  Pictures() {
    std::string name = (std::filesystem::temp_directory_path() / "skivora-bench-XXXXXX").string();
    folder_ = mkdtemp(name.data());
    std::ofstream(folder_ + "/a.jpg");
  }
  ~Pictures() { std::filesystem::remove_all(folder_); }
  std::string Picture() const { return folder_ + "/a.jpg"; }

 private:
  std::string folder_;
};

void RunCommandLine(benchmark::State& state, bool with_display) {
  if (with_display && !std::getenv("DISPLAY")) {
    state.SkipWithError("needs DISPLAY (run through tests/qt/with-x.sh)");
    return;
  }
  const Pictures pictures;
  const std::vector<std::string> argv = {SKIVORA_PROGRAM, pictures.Picture()};
  const std::vector<std::string> env = Environment(with_display);
  for (auto _ : state) {
    const pid_t pid = Spawn(argv, env);
    if (pid < 0 || Wait(pid) != 0) {
      state.SkipWithError("the program failed");
      return;
    }
  }
}

void BM_CommandLineHeadless(benchmark::State& state) { RunCommandLine(state, false); }
void BM_CommandLineWithDisplay(benchmark::State& state) { RunCommandLine(state, true); }

struct ConnectionCloser {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};

// From the start of the process until the window manager maps the window's
// frame (or, without one, the window itself): the first window mapped on the
// root window after the start.
void BM_StartupToWindowOnScreen(benchmark::State& state) {
  const std::unique_ptr<xcb_connection_t, ConnectionCloser> x(xcb_connect(nullptr, nullptr));
  if (xcb_connection_has_error(x.get())) {
    state.SkipWithError("needs an X server (run through tests/qt/with-x.sh)");
    return;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.get())).data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x.get(), root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x.get());
  const std::vector<std::string> argv = {SKIVORA_PROGRAM};
  const std::vector<std::string> env = Environment(true);

  for (auto _ : state) {
    while (auto* stale = xcb_poll_for_event(x.get())) std::free(stale);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Spawn(argv, env);
    bool mapped = false;
    while (!mapped) {
      pollfd fd{xcb_get_file_descriptor(x.get()), POLLIN, 0};
      if (poll(&fd, 1, 10000) <= 0) break;
      while (auto* event = xcb_poll_for_event(x.get())) {
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) mapped = true;
        std::free(event);
      }
    }
    const auto end = std::chrono::steady_clock::now();
    kill(pid, SIGTERM);
    Wait(pid);
    if (!mapped) {
      state.SkipWithError("the window did not come on screen");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}

BENCHMARK(BM_CommandLineHeadless)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CommandLineWithDisplay)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StartupToWindowOnScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

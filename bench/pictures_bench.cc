// The CPU time of one picture's small copies (a tile of 400 and a screen copy
// of 2048 pixels) from a 12-megapixel photo: the program's engine against the
// reference way with TurboJPEG (turbojpeg_reference.c), in the same run.  The
// photo is the file SKIVORA_BENCH_PHOTO names (bench/pictures_bench.sh makes
// it).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/turbojpeg_reference.h"
#include "pictures/small_pictures.h"

namespace skivora {
namespace {

const std::string& Photo() {
  static const std::string photo = [] {
    const char* path = std::getenv("SKIVORA_BENCH_PHOTO");
    std::ifstream in(path ? path : "", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return photo;
}

void BM_Engine(benchmark::State& state) {
  if (Photo().empty()) return state.SkipWithError("no photo: set SKIVORA_BENCH_PHOTO");
  MemoryBudget budget(kPictureMemory);
  for (auto _ : state) {
    const SmallPictures copies =
        MakeSmallPictures(JpegInput{nullptr, Photo()}, {.tile = 400, .screen = 2048}, budget, "");
    state.counters["bytes"] = static_cast<double>(copies.tile.size() + copies.screen.size());
  }
}
BENCHMARK(BM_Engine)->Unit(benchmark::kMillisecond);

void BM_TurboJpegReference(benchmark::State& state) {
  if (Photo().empty()) return state.SkipWithError("no photo: set SKIVORA_BENCH_PHOTO");
  const int sides[] = {400, 2048};
  for (auto _ : state) {
    const long bytes = ReferenceSmallCopies(reinterpret_cast<const unsigned char*>(Photo().data()),
                                            static_cast<unsigned long>(Photo().size()), sides, 2);
    if (bytes < 0) return state.SkipWithError("TurboJPEG failed");
    state.counters["bytes"] = static_cast<double>(bytes);
  }
}
BENCHMARK(BM_TurboJpegReference)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace skivora

BENCHMARK_MAIN();

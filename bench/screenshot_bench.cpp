// Print Screen's two steps: the copy of the page, the only part done under
// the page lock (the program thread waits at most this long), and the PNG
// file written after it, outside the lock.
//
//   build/bench/boxing_bench --benchmark_filter=Screenshot
//
// The ratio ScreenshotPageCopy / ScreenshotPngFile is the share of the work
// that the program thread can wait for.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "console/screen.h"
#include "desktop/screenshot.h"

namespace {

struct BusyScreen {
    BusyScreen() {
        screen.set_screen_mode(12, 0, 0, 0, 1);
        ScreenPage& page = screen.active();
        for (int y = 0; y < page.height; ++y) {
            for (int x = 0; x < page.width; ++x) {
                page.put(x, y, static_cast<uint32_t>((x / 8 + y / 16 + x * y) & 15));
            }
        }
    }
    ConsoleFlags flags;
    ErrorState errors{flags};
    Screen screen{errors, flags};
};

void ScreenshotPageCopy(benchmark::State& state) {
    BusyScreen busy;
    for (auto _ : state) {
        benchmark::DoNotOptimize(copy_display_page(busy.screen));
    }
}
BENCHMARK(ScreenshotPageCopy);

void ScreenshotPngFile(benchmark::State& state) {
    BusyScreen busy;
    const PageImage image = *copy_display_page(busy.screen);
    std::string folder = (std::filesystem::temp_directory_path() / "boxing-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    for (auto _ : state) {
        const Result<std::string> saved = save_screenshot(image, folder, 0);
        state.PauseTiming();
        if (saved.ok()) {
            std::filesystem::remove(saved.value());
        }
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(ScreenshotPngFile)->Unit(benchmark::kMillisecond);

}  // namespace

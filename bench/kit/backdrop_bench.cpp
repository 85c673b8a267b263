// What a backdrop costs at start-up: LoadBackdrop reading a whole picture
// file in blocks, decoding it and painting all 224,000 pixels one by one
// through PutPixelDirect. Reported in microseconds per picture.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "formats/backdrop.h"
#include "host/script/headless.h"
#include "kit/backdrop.h"
#include "pc/dos_files.h"

namespace {

// A directory of its own holding one picture file; removed again.
class PictureDir {
 public:
  explicit PictureDir(const std::vector<uint8_t>& file) {
    std::string pattern = "/tmp/bench-backdrop-XXXXXX";
    if (::mkdtemp(pattern.data())) dir_ = pattern;
    ok_ = !dir_.empty() && pc::WriteWholeFile(dir_ + "/PICTURE.PPP", file);
  }
  ~PictureDir() {
    if (dir_.empty()) return;
    ::unlink((dir_ + "/PICTURE.PPP").c_str());
    ::rmdir(dir_.c_str());
  }
  PictureDir(const PictureDir&) = delete;
  PictureDir& operator=(const PictureDir&) = delete;
  const std::string& dir() const { return dir_; }
  bool ok() const { return ok_; }

 private:
  std::string dir_;
  bool ok_ = false;
};

void Load(benchmark::State& state, const std::string& dir, const char* name) {
  pc::Headless headless(dir);
  pc::Machine& machine = headless.machine;
  machine.SetVideoMode(0x10);
  kit::Kit k(machine);
  for (auto _ : state) {
    try {
      kit::LoadBackdrop(k, name);
    } catch (const pc::ProgramEnd&) {
      state.SkipWithError("the picture file cannot be opened");
      return;
    }
    benchmark::DoNotOptimize(k.palette.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * formats::backdrop::kWidth * formats::backdrop::kHeight);
}

// The pictures the programs show.
void LoadBackdropBuilt(benchmark::State& state, const char* name) { Load(state, MEROK_STAGE_DIR, name); }
BENCHMARK_CAPTURE(LoadBackdropBuilt, hotcmd, "hotcmd.ppp")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LoadBackdropBuilt, icon_def, "icon_def.ppp")->Unit(benchmark::kMicrosecond);

// The longest file: no two neighbours alike, one byte a pixel.
void LoadBackdropNoRuns(benchmark::State& state) {
  std::vector<uint8_t> pixels(formats::backdrop::kPixels);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i + i / formats::backdrop::kWidth) % 16);
  PictureDir dir(formats::backdrop::EncodePicture(pixels, formats::StandardScreenColours()));
  if (!dir.ok()) {
    state.SkipWithError("cannot write the picture file");
    return;
  }
  Load(state, dir.dir(), "PICTURE.PPP");
}
BENCHMARK(LoadBackdropNoRuns)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

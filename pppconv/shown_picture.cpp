/*
 * Writes the bytes of a picture file into a new scratch directory under the one name the loader
 * opens, then runs kit::LoadBackdrop on a headless machine in video mode 0x10 and reads the
 * painted screen and the loader's palette back. ScratchDir owns that directory for one ShowPicture
 * call; its destructor deletes the file and then the directory. ToIndexedImage turns the result
 * into the IndexedImage used on the PNG side.
 */
#include "pppconv/shown_picture.h"

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "host/script/headless.h"
#include "kit/backdrop.h"
#include "pc/dos_files.h"
#include "pc/machine.h"

namespace ppp {

namespace {

using formats::backdrop::kHeight;
using formats::backdrop::kPixels;
using formats::backdrop::kWidth;

constexpr const char* kFileName = "PICTURE.PPP";

// A directory of its own for the one file the loader opens; removed again.
class ScratchDir {
 public:
  ScratchDir() {
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the six X characters in place,
    // which is why the pattern is a mutable string.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pppconv.XXXXXX";
    // If mkdtemp fails, path_ stays empty; ShowPicture and the destructor both check for that.
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    if (path_.empty()) return;
    ::unlink((path_ + "/" + kFileName).c_str());
    ::rmdir(path_.c_str());
  }
  // Copying is deleted so that exactly one destructor removes the directory.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

std::vector<uint8_t> ScreenPixels(const pc::Adapter& adapter) {
  std::vector<uint8_t> pixels(kPixels);
  for (int y = 0; y < kHeight; ++y) {
    // Row-major index: pixel (3, 2) lands at 2 * kWidth + 3.
    for (int x = 0; x < kWidth; ++x) pixels[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] = adapter.Pixel(x, y);
  }
  return pixels;
}

std::optional<ShownPicture> ShowPicture(std::span<const uint8_t> file_bytes) {
  // The directory is declared before the headless machine, so it is destroyed after it and
  // outlives the loader's use of the file.
  ScratchDir dir;
  if (dir.path().empty() || !pc::WriteWholeFile(dir.path() + "/" + kFileName, file_bytes)) return std::nullopt;

  pc::Headless headless(dir.path());
  pc::Machine& machine = headless.machine;
  machine.SetVideoMode(0x10);
  kit::Kit k(machine);
  // No 6-bit value is 255: whatever is still 255 afterwards the loader left alone.
  k.palette.fill(0xFF);
  try {
    kit::LoadBackdrop(k, kFileName);
  } catch (const pc::ProgramEnd&) {
    // The scratch directory is still removed on this path, because dir is destroyed on return.
    return std::nullopt;
  }
  ShownPicture shown;
  shown.pixels = ScreenPixels(machine.adapter);
  // Only the first byte is tested: if it is no longer 255, the loader wrote the palette.
  shown.palette_loaded = k.palette[0] != 0xFF;
  // Otherwise shown.palette stays value-initialised to zeros.
  if (shown.palette_loaded) shown.palette = k.palette;
  return shown;
}

IndexedImage ToIndexedImage(const ShownPicture& shown) {
  IndexedImage image;
  image.width = kWidth;
  image.height = kHeight;
  image.pixels = shown.pixels;
  for (size_t i = 0; i < 16; ++i) {
    // The table holds three bytes per colour, so entry 2 reads bytes 6, 7 and 8.
    image.palette[i] = formats::EightBit({shown.palette[3 * i], shown.palette[3 * i + 1], shown.palette[3 * i + 2]});
  }
  return image;
}

}  // namespace ppp

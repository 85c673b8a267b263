// Where the files that come with the programs are found: the current
// directory first, then the host's data folders in their order. The driver
// file is taken only where it is ours; the backdrop wherever it is first.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/backdrop.h"
#include "host/script/headless.h"
#include "kit/backdrop.h"
#include "kit/graphics.h"
#include "pc/driver_file.h"
#include "tests/kit/kit_testing.h"
#include "tests/support/harness.h"

namespace {

using testing_support::EndCode;
using testing_support::TempDir;

// The places a data file can be in, as the host lists them.
enum Place { kHere, kShare, kOwn, kNowhere };
constexpr const char* kPlaceNames[] = {"the current directory", "share", "the program's folder", "nowhere"};

// What a place holds under the driver file's name.
enum class Driver { kNone, kOurs, kForeign, kCutShort };

// Our driver file, its font marked with the place it lies in so that the
// kernel's font tells which copy it took.
std::vector<uint8_t> OurDriver(Place place) {
  TempDir stage;
  stage.WithStageFiles();
  std::optional<pc::DriverData> data = pc::DecodeDriver(stage.Read(pc::kDriverFileName));
  if (!data) throw std::runtime_error("the staged driver file does not decode");
  data->font[0] = static_cast<uint8_t>(0xA0 + place);
  return pc::EncodeDriver(*data);
}

// Another kernel's driver file of that name, as the shell's DOS programs use.
std::vector<uint8_t> ForeignDriver() {
  std::string bytes = "pk\x08\x08" "BGI Device Driver (EGAVGA) 2.00 - Mar 21 1988\r\n\x1a";
  bytes.resize(5554, '\x90');
  return {bytes.begin(), bytes.end()};
}

// A machine whose current directory and two data folders are fresh, as a
// host with an installation lays them out.
struct Places {
  TempDir dirs[3];
  std::unique_ptr<pc::Headless> headless;
  std::unique_ptr<kit::Kit> k;

  void Start() {
    pc::MachineConfig config;
    config.dir = dirs[kHere].path();
    config.data_dirs = {dirs[kShare].path(), dirs[kOwn].path()};
    headless = std::make_unique<pc::Headless>(config);
    k = std::make_unique<kit::Kit>(headless->machine, kit_testing::kKernelMode);
  }
  void PutDriver(Place place, Driver driver) {
    if (driver == Driver::kOurs) dirs[place].Write(pc::kDriverFileName, OurDriver(place));
    if (driver == Driver::kForeign) dirs[place].Write(pc::kDriverFileName, ForeignDriver());
    if (driver == Driver::kCutShort) {
      std::vector<uint8_t> bytes = OurDriver(place);
      bytes.pop_back();
      dirs[place].Write(pc::kDriverFileName, bytes);
    }
  }
};

struct DriverCase {
  const char* name;
  Driver here, share, own;
  Place taken;           // kNowhere: the start-up fails
  const char* failure;   // the lines it fails with
};

constexpr char kNoDriver[] = "Graphics error: -3\r\nFile not found: EGAVGA.BGI\r\n";
constexpr char kNotOurs[] = "Graphics error: -4\r\nEGA/VGA REQIRED !!!\r\n";

TEST(DataFiles, TheDriverFileIsTheFirstOfOursInTheCurrentDirectoryThenTheDataFolders) {
  using D = Driver;
  const DriverCase cases[] = {
      {"ours everywhere: the current directory's", D::kOurs, D::kOurs, D::kOurs, kHere, ""},
      {"none here: the installation's", D::kNone, D::kOurs, D::kOurs, kShare, ""},
      {"only beside the program (flat layout)", D::kNone, D::kNone, D::kOurs, kOwn, ""},
      {"a foreign one here is passed over", D::kForeign, D::kOurs, D::kOurs, kShare, ""},
      {"foreign here, none installed: beside the program", D::kForeign, D::kNone, D::kOurs, kOwn, ""},
      {"foreign here and installed", D::kForeign, D::kForeign, D::kOurs, kOwn, ""},
      {"ours cut short here is passed over", D::kCutShort, D::kOurs, D::kNone, kShare, ""},
      {"only a foreign one: not ours", D::kForeign, D::kNone, D::kNone, kNowhere, kNotOurs},
      {"only foreign ones anywhere", D::kNone, D::kForeign, D::kCutShort, kNowhere, kNotOurs},
      {"none anywhere: not found", D::kNone, D::kNone, D::kNone, kNowhere, kNoDriver},
  };
  for (const DriverCase& c : cases) {
    SCOPED_TRACE(c.name);
    Places p;
    p.PutDriver(kHere, c.here);
    p.PutDriver(kShare, c.share);
    p.PutDriver(kOwn, c.own);
    const std::vector<uint8_t> foreign_before = ForeignDriver();
    p.Start();
    const int code = EndCode([&] { kit::StartGraphics(*p.k); });
    if (c.taken == kNowhere) {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(p.headless->text, c.failure);
    } else {
      EXPECT_EQ(code, -1) << p.headless->text;
      EXPECT_EQ(p.headless->text, "");
      EXPECT_EQ(p.headless->machine.graph.font()[0], 0xA0 + c.taken) << "expected the copy in " << kPlaceNames[c.taken];
    }
    // A foreign driver file is left as it was.
    if (c.here == D::kForeign) {
      EXPECT_EQ(p.dirs[kHere].Read(pc::kDriverFileName), foreign_before);
    }
    EXPECT_EQ(p.dirs[kHere].Files().size(), c.here == D::kNone ? 0u : 1u);
  }
}

// A backdrop whose palette's first colour tells the place it lies in.
std::vector<uint8_t> Backdrop(Place place) {
  const std::vector<uint8_t> pixels(formats::backdrop::kPixels, 1);
  formats::Palette palette{};
  palette[0] = {static_cast<uint8_t>(4 * (10 + place)), 0, 0};
  return formats::backdrop::EncodePicture(pixels, palette);
}

TEST(DataFiles, TheBackdropIsTheFirstFoundAndARestyledOneHereWins) {
  struct Case {
    const char* name;
    bool here, share, own;
    Place taken;  // kNowhere: the program ends with code 2
  };
  const Case cases[] = {
      {"everywhere: the current directory's", true, true, true, kHere},
      {"none here: the installation's", false, true, true, kShare},
      {"only beside the program", false, false, true, kOwn},
      {"only here", true, false, false, kHere},
      {"nowhere", false, false, false, kNowhere},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Places p;
    const bool holds[] = {c.here, c.share, c.own};
    for (Place place : {kHere, kShare, kOwn}) {
      if (holds[place]) p.dirs[place].Write("hotcmd.ppp", Backdrop(place));
    }
    p.Start();
    const int code = EndCode([&] { kit::LoadBackdrop(*p.k, "hotcmd.ppp"); });
    if (c.taken == kNowhere) {
      EXPECT_EQ(code, 2);
    } else {
      EXPECT_EQ(code, -1);
      EXPECT_EQ(p.k->palette[0], 10 + c.taken) << "expected the copy in " << kPlaceNames[c.taken];
    }
  }
}

TEST(DataFiles, AReadOnlyInstallationServesABackdropAskedForReadAndWrite) {
  Places p;
  p.dirs[kShare].Write("hotcmd.ppp", Backdrop(kShare));
  p.dirs[kShare].SetReadOnly("hotcmd.ppp");
  p.Start();
  EXPECT_EQ(EndCode([&] { kit::LoadBackdrop(*p.k, "hotcmd.ppp"); }), -1);
  EXPECT_EQ(p.k->palette[0], 10 + kShare);
}

}  // namespace

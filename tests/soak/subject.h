// What a program under the soak tells the monkey, and what the monkey tells
// it: the files it keeps, its boxes, the events of a run, and a broken rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/picture.h"
#include "kit/kit.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/mouse_driver.h"
#include "tests/soak/boxes.h"
#include "tests/soak/random.h"

namespace pixsmith {
struct Pixsmith;
}
namespace hotcmd {
struct Hotcmd;
}

namespace soak {

class Monkey;

// A broken rule; ends the soak.
struct Violation {
  std::string rule;
  std::string detail;
};
[[noreturn]] void Fail(const std::string& rule, const std::string& detail);

// What comes back from the machine to the monkey, in the order it happens.
enum class Call { kMouse, kClock, kRetrace, kKeyboard, kToneOn, kToneOff };
const char* CallName(Call c);

// A data file as the soak knows it should be on disk.
struct FileModel {
  bool exists = false;
  std::string disk_name;       // the case it was given on disk
  std::vector<uint8_t> bytes;
  bool read_only = false;
};

// One program under the soak: its files, its record, its own rules and the
// places a user clicks.
class Subject {
 public:
  explicit Subject(Monkey& monkey) : monkey_(monkey) {}
  virtual ~Subject() = default;

  virtual const char* name() const = 0;
  // The data files the program may write, by their DOS names.
  virtual std::vector<std::string> WrittenFiles() const = 0;
  // Every file the program reads or writes besides the staged ones.
  virtual std::vector<std::string> DataFiles() const = 0;
  virtual const std::vector<BoxSpec>& Boxes() const = 0;
  // True when the picture shows this box.
  virtual bool Shows(const pc::Picture& picture, const BoxSpec& box) const = 0;

  // Between runs: the first run's files, and now and then new ones, as if the
  // user copied them in.
  virtual void SeedFiles(bool first) = 0;
  // Makes the record and runs the program on it.
  virtual int Run(pc::Machine& m) = 0;
  virtual kit::Kit* kit() = 0;
  // The record of the run, while it runs.
  virtual pixsmith::Pixsmith* pixsmith_record() { return nullptr; }
  virtual hotcmd::Hotcmd* hotcmd_record() { return nullptr; }
  virtual void EndRun() = 0;

  // Every event, after the file changes were handed over and before a step.
  virtual void Observe(Call call) = 0;
  // A data file that changed, with its bytes (empty when it is gone).
  virtual void FileChanged(const std::string& name, const std::vector<uint8_t>* bytes) = 0;
  // A mouse read outside any box: the status the program gets.
  virtual void MainRead(const pc::MouseStatus& s) = 0;
  // True while the reads outside boxes are not the main loop's (pixsmith's
  // picker waits for the button to come up).
  virtual bool InsideHandler() const { return false; }
  virtual void BoxOpened(const BoxSpec& box) = 0;
  virtual void BoxDone(const BoxSpec& box, int answer) = 0;
  virtual void KeyPushed(pc::Key key) { (void)key; }
  // The run's end: its exit code.
  virtual void Finished(int code) = 0;

  // Step making.
  virtual Point Target() = 0;         // where a click on the main screen goes
  virtual bool WaitsForKeys() const { return false; }
  // Hidden (-1) for the reads before the main loop's first show.
  virtual int VisibilityBeforeMainLoop() const { return 0; }
  // The heap the program keeps for itself while it runs.
  virtual size_t HeldMemory() const { return 0; }
  // DOS memory for a run: mostly plenty, now and then so little that a box
  // cannot keep the screen behind it on the heap.
  virtual size_t HeapForRun() = 0;

 protected:
  Monkey& monkey_;
};

std::unique_ptr<Subject> MakePixsmith(Monkey& monkey);
std::unique_ptr<Subject> MakeHotcmd(Monkey& monkey);

}  // namespace soak

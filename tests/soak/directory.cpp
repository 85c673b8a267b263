// The directory of the runs as the soak sees it: the data files it seeds
// there, and every change the program makes, drained from inotify at each
// event and handed to the subject, or reported when no rule allows it.
#include "tests/soak/monkey.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace soak {

namespace fs = std::filesystem;

namespace {

// Casts through unsigned char because toupper of a negative char is undefined; gives the model key
// for a disk name.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Reads the whole file; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void Monkey::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes, bool read_only, bool lower_case) {
  // Removing first unlinks any earlier spelling of the file, so a change of case never leaves both
  // spellings on disk.
  RemoveFile(name);
  FileModel& f = files_[name];
  f.exists = true;
  f.disk_name = lower_case ? Lower(name) : name;
  f.bytes = bytes;
  f.read_only = read_only;
  const std::string path = dir_ + "/" + f.disk_name;
  {
    // The stream closes at the end of this scope, so the bytes are written before chmod may make
    // the file read-only.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ::chmod(path.c_str(), read_only ? 0444 : 0644);
}

void Monkey::RemoveFile(const std::string& name) {
  FileModel& f = files_[name];
  if (f.exists) {
    const std::string path = dir_ + "/" + f.disk_name;
    ::chmod(path.c_str(), 0644);
    ::unlink(path.c_str());
  }
  // Resetting leaves an absent entry with an empty disk name, which CheckDirectoryMatchesModel
  // treats as no file.
  f = FileModel{};
}

void Monkey::CheckDirectoryMatchesModel() {
  for (const auto& [name, f] : files_) {
    const std::string path = dir_ + "/" + f.disk_name;
    if (f.exists != (!f.disk_name.empty() && fs::exists(path))) Fail("stray-file", name + " came or went between runs");
    if (f.exists && ReadBytes(path) != f.bytes) Fail("file-content", name + " changed between runs");
  }
}

void Monkey::CheckFiles() {
  std::set<std::string> changed;
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    // Reads until read gives no more bytes or fails; one read may hold several events.
    const ssize_t got = ::read(inotify_, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      // Each record is the header plus len name bytes, and len counts the name's padding.
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      // Events without a name concern the directory itself.
      if (e->len == 0) continue;
      const std::string name(e->name);
      if (e->mask & (IN_CREATE | IN_MOVED_TO)) present_.insert(name);
      if (e->mask & (IN_DELETE | IN_MOVED_FROM)) present_.erase(name);
      changed.insert(name);
    }
  }
  const auto written = subject_->WrittenFiles();
  for (const std::string& name : changed) {
    // Model keys are upper case, so a disk name merok.key is checked as MEROK.KEY.
    const std::string canonical = Upper(name);
    if (std::find(written.begin(), written.end(), canonical) != written.end()) {
      const bool there = present_.count(name) != 0;
      std::vector<uint8_t> bytes;
      if (there) bytes = ReadBytes(dir_ + "/" + name);
      FileModel& f = files_[canonical];
      // The same file appeared under a second spelling while the first still exists.
      if (there && f.exists && f.disk_name != name) Fail("stray-file", name + " written beside " + f.disk_name);
      subject_->FileChanged(canonical, there ? &bytes : nullptr);
      f.exists = there;
      f.disk_name = there ? name : "";
      f.bytes = bytes;
      continue;
    }
    // A replacement's temporary file comes and goes between two events.
    const bool temporary = name.size() > 8 && name[0] == '.' &&
                           std::any_of(written.begin(), written.end(), [&](const std::string& w) {
                             // Strips the leading dot and a seven-character tail:
                             // .merok.key.abcdef (17 characters) gives merok.key, then MEROK.KEY.
                             return Upper(name.substr(1, name.size() - 8)) == w;
                           });
    // A temporary that is gone again is allowed; one still present fails below.
    if (temporary && present_.count(name) == 0) continue;
    Fail("stray-file", name + (present_.count(name) ? " was made or changed" : " was removed"));
  }
}

}  // namespace soak

/*
 * Runs the built merokfile as a child process in a given directory, with its own standard input
 * and extra environment settings, and collects what it prints and how it exits. It also builds
 * fixtures for the tests: a snapshot of every file under a directory, icon libraries written
 * straight into the plane layout, and PNG files encoded with libpng's simplified API. RunMerokfile
 * writes the input to a temporary file, forks, and hands both pipe read ends to Drain. Drain reads
 * them until both are closed, and only then does RunMerokfile call waitpid and remove the
 * temporary file.
 */
#include "tests/merokfile/merokfile_testing.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace merokfile_testing {

namespace fs = std::filesystem;

namespace {

// Polls both read ends at once and appends what arrives to run.out or run.err until each reaches
// end of file. If it read one pipe to the end before the other, a child that fills the other pipe
// would block, and the test would wait for ever.
void Drain(int out_fd, int err_fd, ProgramRun& run) {
  std::array<pollfd, 2> fds{{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}}};
  std::array<std::string*, 2> into{&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      ADD_FAILURE() << "poll failed";
      return;
    }
    for (size_t i = 0; i < fds.size(); ++i) {
      // A closed end is set to -1, and poll reports no events for a negative descriptor, so the
      // remaining pipe is still served.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
}

}  // namespace

ProgramRun RunMerokfile(const std::string& dir, const std::vector<std::string>& args, const std::string& input,
                        const std::vector<std::string>& env) {
  // The strings are copied into a vector the function owns because putenv keeps the pointer it is
  // given rather than a copy. These strings, and the pointers to them, stay alive in the child
  // until execv.
  std::vector<std::string> env_strings = env;
  std::vector<char*> env_pointers;
  for (std::string& s : env_strings) env_pointers.push_back(s.data());
  ProgramRun run;
  // Standard input comes from a file, so a large input never blocks the test.
  const std::string input_path = (fs::temp_directory_path() / ("merokfile-stdin-" + std::to_string(getpid()))).string();
  {
    std::ofstream in(input_path, std::ios::binary | std::ios::trunc);
    in << input;
  }
  // MEROKFILE_PATH is both argv[0] and the path that execv runs.
  std::vector<std::string> argv_strings{MEROKFILE_PATH};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  int out_pipe[2], err_pipe[2];
  // O_CLOEXEC keeps these pipe ends out of the executed program. Only the copies that dup2 makes
  // on descriptors 1 and 2 reach it, because dup2 does not carry the flag over.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return run;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    const int in_fd = open(input_path.c_str(), O_RDONLY);
    // 126 means the directory or the input file could not be opened, and 127 that execv failed.
    // Both come back as an ordinary exit_code, so a test sees them as a wrong result.
    if (chdir(dir.c_str()) != 0 || in_fd < 0) _exit(126);
    dup2(in_fd, STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    for (char* setting : env_pointers) putenv(setting);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent must close its own write ends, or Drain would never see end of file once the child
  // exits.
  close(out_pipe[1]);
  close(err_pipe[1]);
  Drain(out_pipe[0], err_pipe[0], run);
  int status = 0;
  waitpid(pid, &status, 0);
  fs::remove(input_path);
  // A child ended by a signal leaves exit_code at -1.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Keys are paths relative to dir, so two snapshots of the same directory compare equal exactly
// when the same regular files hold the same bytes. Directories and other entries are left out.
std::map<std::string, std::vector<uint8_t>> Snapshot(const std::string& dir) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), dir).string()] =
        std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// Each 512-byte record is a 4-byte header (34 and 24, as in the image record tests), then 500
// pixel bytes: 25 rows of four plane rows of 5 bytes each. Bytes 504 to 511 stay zero because the
// array is value-initialised.
std::vector<uint8_t> SampleLibrary(int count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes;
  for (int i = 0; i < count; ++i) {
    std::array<uint8_t, 512> record{};
    record[0] = 34;
    record[2] = 24;
    for (size_t at = 4; at < 504; ++at) {
      // For example, at = 8 gives (8 − 4) % 5 = 4, the last byte of the first plane row. Its mask
      // 0xE0 keeps only the top three bits, which are columns 32 to 34.
      const size_t in_plane_row = (at - 4) % 5;
      // The last byte of a plane row holds columns 32..39; 35..39 are no pixels.
      record[at] = static_cast<uint8_t>(random() & (in_plane_row == 4 ? 0xE0 : 0xFF));
    }
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

// The first call, with a null buffer, only reports the size needed. The second call writes into a
// buffer of that size. A row stride of 0 means rows are packed with no gaps. An empty result means
// libpng failed.
std::vector<uint8_t> RgbaPng(int width, int height, const std::vector<merokfile::Rgba>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> raw;
  for (const merokfile::Rgba& p : pixels) raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, raw.data(), 0, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, raw.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

std::vector<uint8_t> IndexedPng(int width, int height, const std::vector<uint8_t>& indices,
                                const std::vector<merokfile::Rgba>& palette) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  // With the colormap format, each pixel is one index byte into the map, and each map entry is
  // four bytes: R, G, B, A.
  image.format = PNG_FORMAT_RGBA_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(palette.size());
  std::vector<uint8_t> map;
  for (const merokfile::Rgba& p : palette) map.insert(map.end(), {p.r, p.g, p.b, p.a});
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), 0, map.data())) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, indices.data(), 0, map.data())) return {};
  out.resize(size);
  return out;
}

// Each char is copied to a byte unchanged. A string built from a C literal ends at its first NUL,
// so embedded NULs need an explicit length.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace merokfile_testing

// The MEROK_* settings: what each value means, and the values refused.
#include "host/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace pc {
namespace {

using Environment = std::map<std::string, std::string>;

// Adapts a map to the lookup ReadSettings calls: a name missing from `env` gives nullptr,
// otherwise a pointer into the map's own string, which lives as long as `env`, so for the whole
// ReadSettings call.
std::optional<Settings> Read(const Environment& env, std::string& error) {
  return ReadSettings(error, [&](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

// The defaults that every case below keeps for the variables it does not set: scale 0, aspect on,
// fullscreen and mute off, a mouse, a heap of 430080 bytes and no files.
TEST(Settings, DefaultsWithoutVariables) {
  std::string error;
  const std::optional<Settings> s = Read({}, error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->scale, 0);
  EXPECT_TRUE(s->aspect);
  EXPECT_FALSE(s->fullscreen);
  EXPECT_FALSE(s->mute);
  EXPECT_TRUE(s->mouse_installed);
  EXPECT_EQ(s->heap_bytes, 430080u);
  EXPECT_TRUE(s->script.empty() && s->shot.empty() && s->record.empty() && s->faults.empty());
}

// Each case sets some variables and lists all six expected fields. An empty value counts as unset,
// so MEROK_SCALE "" still gives the default 0.
TEST(Settings, ReadsEachVariable) {
  const struct {
    const char* name;
    Environment env;
    int scale;
    bool aspect, fullscreen, mute, mouse;
    size_t heap;
  } cases[] = {
      {"scale 1, aspect off", {{"MEROK_SCALE", "1"}, {"MEROK_ASPECT", "off"}}, 1, false, false, false, true, 430080},
      {"scale 16 is the largest", {{"MEROK_SCALE", "16"}}, 16, true, false, false, true, 430080},
      {"scale 0 fits the screen", {{"MEROK_SCALE", "0"}}, 0, true, false, false, true, 430080},
      {"an empty value is unset", {{"MEROK_SCALE", ""}, {"MEROK_MUTE", ""}}, 0, true, false, false, true, 430080},
      {"aspect OFF in capitals", {{"MEROK_ASPECT", "OFF"}}, 0, false, false, false, true, 430080},
      {"aspect 0", {{"MEROK_ASPECT", "0"}}, 0, false, false, false, true, 430080},
      {"fullscreen", {{"MEROK_FULLSCREEN", "1"}}, 0, true, true, false, true, 430080},
      {"fullscreen 0", {{"MEROK_FULLSCREEN", "0"}}, 0, true, false, false, true, 430080},
      {"mute yes", {{"MEROK_MUTE", "yes"}}, 0, true, false, true, true, 430080},
      {"no mouse", {{"MEROK_NOMOUSE", "1"}}, 0, true, false, false, false, 430080},
      {"a heap of 64000 bytes", {{"MEROK_HEAP", "64000"}}, 0, true, false, false, true, 64000},
      {"all the memory DOS has", {{"MEROK_HEAP", "655360"}}, 0, true, false, false, true, 655360},
      {"all at once",
       {{"MEROK_SCALE", "2"}, {"MEROK_ASPECT", "off"}, {"MEROK_FULLSCREEN", "1"}, {"MEROK_MUTE", "1"}},
       2, false, true, true, true, 430080},
  };
  // SCOPED_TRACE puts the case's name on any failure inside the loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const std::optional<Settings> s = Read(c.env, error);
    // ASSERT stops the whole test at the first refused case, printing the error that ReadSettings
    // filled in.
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->scale, c.scale);
    EXPECT_EQ(s->aspect, c.aspect);
    EXPECT_EQ(s->fullscreen, c.fullscreen);
    EXPECT_EQ(s->mute, c.mute);
    EXPECT_EQ(s->mouse_installed, c.mouse);
    EXPECT_EQ(s->heap_bytes, c.heap);
  }
}

// A value that cannot be read stops the program before it starts: it is
// never taken for some other value.
TEST(Settings, AValueThatCannotBeReadIsRefusedByName) {
  // One variable per case, with a value that lies out of range or is not a number at all, and the
  // whole message expected word for word.
  const struct {
    const char* name;
    const char* value;
    const char* error;
  } cases[] = {
      {"MEROK_SCALE", "-2", "MEROK_SCALE: cannot read -2 (a whole number from 1 to 16, or 0 to fit the screen)"},
      {"MEROK_SCALE", "2x", "MEROK_SCALE: cannot read 2x (a whole number from 1 to 16, or 0 to fit the screen)"},
      {"MEROK_SCALE", "17", "MEROK_SCALE: cannot read 17 (a whole number from 1 to 16, or 0 to fit the screen)"},
      {"MEROK_SCALE", "99999999999999999999",
       "MEROK_SCALE: cannot read 99999999999999999999 (a whole number from 1 to 16, or 0 to fit the screen)"},
      {"MEROK_ASPECT", "maybe", "MEROK_ASPECT: cannot read maybe (1 or 0, on or off, yes or no)"},
      {"MEROK_MUTE", "2", "MEROK_MUTE: cannot read 2 (1 or 0, on or off, yes or no)"},
      {"MEROK_FULLSCREEN", "full", "MEROK_FULLSCREEN: cannot read full (1 or 0, on or off, yes or no)"},
      {"MEROK_NOMOUSE", "true", "MEROK_NOMOUSE: cannot read true (1 or 0, on or off, yes or no)"},
      {"MEROK_HEAP", "64k", "MEROK_HEAP: cannot read 64k (a number of bytes from 0 to 655360)"},
      {"MEROK_HEAP", "655361", "MEROK_HEAP: cannot read 655361 (a number of bytes from 0 to 655360)"},
      {"MEROK_HEAP", "-1", "MEROK_HEAP: cannot read -1 (a number of bytes from 0 to 655360)"},
  };
  // The streamed name=value labels a wrong acceptance, and the expected message itself names the
  // variable.
  for (const auto& c : cases) {
    std::string error;
    // The returned optional must be empty; `error` is then compared in full, so any change of
    // wording breaks these cases.
    EXPECT_FALSE(Read({{c.name, c.value}}, error)) << c.name << "=" << c.value;
    EXPECT_EQ(error, c.error);
  }
}

// These values are copied untouched, including the blank in "a b.png"; MEROK_FAULT lands in the
// `faults` field.
TEST(Settings, FilesAreTakenAsGiven) {
  std::string error;
  const std::optional<Settings> s = Read({{"MEROK_SCRIPT", "s.txt"}, {"MEROK_SHOT", "a b.png"},
                                          {"MEROK_RECORD", "rec.txt"}, {"MEROK_FAULT", "write:1"}},
                                         error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->script, "s.txt");
  EXPECT_EQ(s->shot, "a b.png");
  EXPECT_EQ(s->record, "rec.txt");
  EXPECT_EQ(s->faults, "write:1");
}

}  // namespace
}  // namespace pc

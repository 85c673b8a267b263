/*
 * Checks how WindowSettingsFromEnvironment turns the four MEROK_ variables into a WindowSettings.
 * The Environment guard clears all four before setting a case's own values and clears them again
 * afterwards, so no case sees another case's values or the runner's own. The first test pins the
 * defaults: the given title, scale 0, aspect on, not fullscreen, not muted. The table pins how odd
 * values are read: a malformed or out-of-range scale counts as 0, aspect accepts several spellings
 * of off, and mute treats "yes" as off.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "pc/window_backend.h"

namespace pc {
namespace {

// Every variable the guard clears; a variable missing here could carry a value from one case into
// the next.
const char* const kVariables[] = {"MEROK_SCALE", "MEROK_ASPECT", "MEROK_FULLSCREEN", "MEROK_MUTE"};

// Sets the window's variables for one case and clears them afterwards.
class Environment {
 public:
  explicit Environment(const std::vector<std::pair<const char*, const char*>>& values) {
    // Clearing first means a value already set in the test runner's environment cannot change a
    // case's expected defaults.
    for (const char* name : kVariables) unsetenv(name);
    // The third argument 1 makes setenv overwrite, so a name listed twice in a case ends with its
    // last value.
    for (const auto& [name, value] : values) setenv(name, value, 1);
  }
  // Runs at the end of each case's scope, including each loop pass in ReadsEachVariable, so the
  // next case starts with none of the four set.
  ~Environment() {
    for (const char* name : kVariables) unsetenv(name);
  }
};

TEST(WindowSettingsFromEnvironment, DefaultsWithoutVariables) {
  Environment env({});
  // The title is passed straight through, unlike the other fields, which come only from the
  // environment.
  const WindowSettings s = WindowSettingsFromEnvironment("PAINT");
  EXPECT_EQ(s.title, "PAINT");
  EXPECT_EQ(s.scale, 0);
  EXPECT_TRUE(s.aspect);
  EXPECT_FALSE(s.fullscreen);
  EXPECT_FALSE(s.mute);
}

// Each row gives the variables to set and the four fields expected back; fields a row leaves unset
// must keep their defaults.
TEST(WindowSettingsFromEnvironment, ReadsEachVariable) {
  const struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> env;
    int scale;
    bool aspect, fullscreen, mute;
  } cases[] = {
      {"scale 1, aspect off", {{"MEROK_SCALE", "1"}, {"MEROK_ASPECT", "off"}}, 1, false, false, false},
      {"scale 3", {{"MEROK_SCALE", "3"}}, 3, true, false, false},
      {"scale 16 is the largest", {{"MEROK_SCALE", "16"}}, 16, true, false, false},
      {"scale 0 fits the screen", {{"MEROK_SCALE", "0"}}, 0, true, false, false},
      {"negative scale fits the screen", {{"MEROK_SCALE", "-2"}}, 0, true, false, false},
      {"scale with junk fits the screen", {{"MEROK_SCALE", "2x"}}, 0, true, false, false},
      {"huge scale fits the screen", {{"MEROK_SCALE", "99999999999999999999"}}, 0, true, false, false},
      {"empty scale is unset", {{"MEROK_SCALE", ""}}, 0, true, false, false},
      {"aspect on", {{"MEROK_ASPECT", "on"}}, 0, true, false, false},
      {"aspect OFF in capitals", {{"MEROK_ASPECT", "OFF"}}, 0, false, false, false},
      {"aspect 0", {{"MEROK_ASPECT", "0"}}, 0, false, false, false},
      {"aspect unknown keeps the default", {{"MEROK_ASPECT", "maybe"}}, 0, true, false, false},
      {"fullscreen", {{"MEROK_FULLSCREEN", "1"}}, 0, true, true, false},
      {"fullscreen 0", {{"MEROK_FULLSCREEN", "0"}}, 0, true, false, false},
      {"mute", {{"MEROK_MUTE", "1"}}, 0, true, false, true},
      {"mute yes is not 1", {{"MEROK_MUTE", "yes"}}, 0, true, false, false},
      {"all at once",
       {{"MEROK_SCALE", "2"}, {"MEROK_ASPECT", "off"}, {"MEROK_FULLSCREEN", "1"}, {"MEROK_MUTE", "1"}},
       2, false, true, true},
  };
  // A new guard per row, so a row's variables are gone before the next row is read.
  for (const auto& c : cases) {
    Environment env(c.env);
    const WindowSettings s = WindowSettingsFromEnvironment("T");
    EXPECT_EQ(s.scale, c.scale) << c.name;
    EXPECT_EQ(s.aspect, c.aspect) << c.name;
    EXPECT_EQ(s.fullscreen, c.fullscreen) << c.name;
    EXPECT_EQ(s.mute, c.mute) << c.name;
  }
}

}  // namespace
}  // namespace pc

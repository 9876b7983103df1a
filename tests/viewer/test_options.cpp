// The viewer's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hokuva/show/built_in_shows.h"
#include "options.h"

namespace {

// What one run of parse_options gave back. The tests read it after parse has returned and its
// argument strings are gone, so the options must not point into argv.
struct parsed {
  hokuva::options_outcome_t outcome;
  hokuva::viewer_options_t options;
  std::string error;
};

// Calls parse_options as main would, with a program name put in front. The list is taken by value
// because it is extended here and argv needs writable characters.
parsed parse(std::vector<std::string> args) {
  args.insert(args.begin(), "hokuva");
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so they are collected only after the insert, which
  // can move them, and args must stay unchanged until the call is over.
  for (std::string& a : args) argv.push_back(a.data());
  // The closing null is not counted: {"--mute"} gives a count of 2 and an argv of 3 entries.
  argv.push_back(nullptr);
  parsed p{};
  p.outcome = hokuva::parse_options(static_cast<int>(args.size()), argv.data(), p.options, p.error);
  return p;
}

// With no show named, showfile stays unset instead of holding a default name, so a caller can tell
// the two cases apart.
TEST(Options, NoArgumentsPlayTheBuiltInShowAsBefore) {
  const parsed p = parse({});
  EXPECT_EQ(p.outcome, hokuva::options_outcome_t::run);
  EXPECT_FALSE(p.options.showfile.has_value());
  EXPECT_EQ(p.options.look, "classic");
  EXPECT_EQ(p.options.camera, hokuva::camera_preset_t::specified);
  EXPECT_EQ(p.options.start, 0.0f);
  EXPECT_EQ(p.options.speed, 1.0f);
  EXPECT_TRUE(p.options.fullscreen);
  EXPECT_FALSE(p.options.mute);
  EXPECT_EQ(p.options.sound_model, hokuva::sound_model_t::plain);
}

// The first pass gives "--look night" as two arguments, the second "--look=night" as one. Wherever
// the test above checks a default, the value here differs from it, so an option that was skipped
// would show.
TEST(Options, EveryOptionIsReadInBothSpellings) {
  for (const bool joined : {false, true}) {
    std::vector<std::string> args;
    auto add = [&](const char* name, const char* value) {
      if (joined) {
        args.push_back(std::string(name) + "=" + value);
      } else {
        args.push_back(name);
        args.push_back(value);
      }
    };
    add("--look", "night");
    add("--camera", "audience");
    add("--start", "12.5");
    add("--speed", "0.25");
    add("--music", "track.ogg");
    // The value starts with a dash, yet in the two-argument spelling it must be taken as the value
    // and not as another option.
    add("--music-offset", "-1.5");
    add("--sound-model", "spatial");
    // These switches take no value, so they are added alike in both passes.
    args.insert(args.end(), {"--window", "--mute", "show.txt"});
    const parsed p = parse(args);
    ASSERT_EQ(p.outcome, hokuva::options_outcome_t::run) << p.error;
    EXPECT_EQ(p.options.showfile, "show.txt");
    EXPECT_EQ(p.options.look, "night");
    EXPECT_EQ(p.options.camera, hokuva::camera_preset_t::audience);
    EXPECT_EQ(p.options.start, 12.5f);
    EXPECT_EQ(p.options.speed, 0.25f);
    EXPECT_EQ(p.options.music, "track.ogg");
    EXPECT_EQ(p.options.music_offset, -1.5f);
    EXPECT_EQ(p.options.sound_model, hokuva::sound_model_t::spatial);
    EXPECT_FALSE(p.options.fullscreen);
    EXPECT_TRUE(p.options.mute);
  }
}

TEST(Options, TheLastOfFullscreenAndWindowWins) {
  // Full-screen is also the default, so this shows that the later switch undoes --window, not
  // merely that --fullscreen is accepted.
  EXPECT_TRUE(parse({"--window", "--fullscreen"}).options.fullscreen);
  EXPECT_FALSE(parse({"--fullscreen", "--window"}).options.fullscreen);
}

TEST(Options, HelpAndVersionStopTheRun) {
  EXPECT_EQ(parse({"--help"}).outcome, hokuva::options_outcome_t::help);
  // Help wins even when a show has already been named before it.
  EXPECT_EQ(parse({"show.txt", "-h"}).outcome, hokuva::options_outcome_t::help);
  EXPECT_EQ(parse({"--version"}).outcome, hokuva::options_outcome_t::version);
  EXPECT_NE(hokuva::usage_text().find("usage: hokuva [options] [SHOWFILE]"), std::string::npos);
  EXPECT_NE(hokuva::usage_text().find(hokuva::built_in_show_names()), std::string::npos)
      << "the built-in shows are named";
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the text begins with "hokuva ".
  EXPECT_EQ(hokuva::version_text().rfind("hokuva ", 0), 0u);
}

TEST(Options, AfterADoubleDashEverythingIsAFile) {
  const parsed p = parse({"--", "--help"});
  EXPECT_EQ(p.outcome, hokuva::options_outcome_t::run);
  EXPECT_EQ(p.options.showfile, "--help");
  // A single dash is a file name too, even without the double dash before it.
  EXPECT_EQ(parse({"-"}).options.showfile, "-");
}

// Each row holds one mistake and the exact message for it. A value that was given but does not fit
// is quoted in the message, while a missing one is reported as missing: "--start -1" reads -1 as
// the value and then refuses it for being below 0. The last row shows that options are still
// checked after the show file.
TEST(Options, BadUsageSaysWhatIsWrong) {
  struct row {
    std::vector<std::string> args;
    const char* error;
  };
  const row rows[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--mute=yes"}, "unknown option '--mute=yes'"},
      {{"--start"}, "option --start needs a value"},
      {{"--start", "soon"}, "option --start: 'soon' is not a show time in seconds, 0 or more"},
      {{"--start", "-1"}, "option --start: '-1' is not a show time in seconds, 0 or more"},
      {{"--speed", "8"}, "option --speed: '8' is not a speed from 0.125 to 4"},
      {{"--speed=0.1"}, "option --speed: '0.1' is not a speed from 0.125 to 4"},
      {{"--look", "day"}, "option --look: 'day' is not classic or night"},
      {{"--camera", "top"}, "option --camera: 'top' is not audience or specified"},
      {{"--sound-model", "loud"}, "option --sound-model: 'loud' is not plain or spatial"},
      {{"--music-offset", "nan"}, "option --music-offset: 'nan' is not a number of seconds"},
      {{"a.show", "--frobnicate"}, "unknown option '--frobnicate'"},
  };
  for (const row& r : rows) {
    const parsed p = parse(r.args);
    EXPECT_EQ(p.outcome, hokuva::options_outcome_t::bad_usage) << r.args[0];
    EXPECT_EQ(p.error, r.error) << r.args[0];
  }
}

// The first argument that is no option is the show; the rest are ignored
// with one line saying so, and options after them still count.
TEST(Options, ArgumentsAfterTheShowFileAreIgnoredWithOneWarning) {
  struct row {
    std::vector<std::string> args;
    std::vector<std::string> ignored;
    const char* warning;
  };
  // After the double dash, "--look" is just another ignored name, so it does not fail for want of
  // a value. In the last row "--mute" stands between two names and is not listed as ignored.
  const row rows[] = {
      {{"a.show"}, {}, ""},
      {{"a.show", "b.show"}, {"b.show"}, "hokuva: one show at a time: playing 'a.show', ignoring 'b.show'"},
      {{"a.show", "--", "b.show", "--look"}, {"b.show", "--look"},
       "hokuva: one show at a time: playing 'a.show', ignoring 'b.show', '--look'"},
      {{"miniexhibition", "--mute", "susuki"}, {"susuki"},
       "hokuva: one show at a time: playing 'miniexhibition', ignoring 'susuki'"},
  };
  for (const row& r : rows) {
    const parsed p = parse(r.args);
    EXPECT_EQ(p.outcome, hokuva::options_outcome_t::run) << r.args[0];
    // Every row puts the show first, so its first argument is also the expected show file.
    EXPECT_EQ(p.options.showfile, r.args[0]);
    EXPECT_EQ(p.options.ignored, r.ignored);
    EXPECT_EQ(hokuva::ignored_warning(p.options), r.warning);
  }
  // The table has no column for mute, so the arguments of its last row are parsed again to see
  // that the switch took effect.
  EXPECT_TRUE(parse({"miniexhibition", "--mute", "susuki"}).options.mute);
}

}  // namespace

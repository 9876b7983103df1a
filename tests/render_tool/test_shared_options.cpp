// The options hokuva-render shares with the viewer: read into the same type
// by the same function, and refused in the same words as the viewer's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hokuva/render/shared_options.h"
#include "options.h"

namespace {

// A command line for the render tool, without the program's name, and the whole text it must
// answer with.
struct refusal_t {
  std::vector<std::string> args;
  std::string message;
};

TEST(SharedOptions, TheRenderToolRefusesAWrongValueInTheViewersWords) {
  const refusal_t cases[] = {
      {{"single", "--look", "day"}, "option --look: 'day' is not classic or night"},
      {{"single", "--sound-model", "loud"}, "option --sound-model: 'loud' is not plain or spatial"},
      {{"single", "--music-offset", "nan"}, "option --music-offset: 'nan' is not a number of seconds"},
      {{"single", "--music", ""}, "option --music: '' is not a file name"},
  };
  for (const refusal_t& c : cases) {
    // Options and message are new for each case, so a text left by an earlier refusal cannot pass
    // for this one's.
    hokuva_render::options_t options;
    std::string message;
    EXPECT_EQ(hokuva_render::parse_options(c.args, options, message), hokuva_render::parse_status_t::usage_error)
        << c.message;
    EXPECT_EQ(message, c.message);
  }
}

TEST(SharedOptions, BothProgramsReadTheSameValues) {
  // Gathers all five values over the calls below, to be compared as a whole with what the tool's
  // own parser makes of the same words.
  hokuva::shared_options_t read;
  std::string error;
  const std::pair<const char*, const char*> given[] = {{"--look", "night"},     {"--camera", "audience"},
                                                       {"--music", "a.ogg"},    {"--music-offset", "-1.5"},
                                                       {"--sound-model", "spatial"}};
  for (const auto& [name, value] : given)
    EXPECT_EQ(hokuva::read_shared_option(name, value, read, error), hokuva::shared_option_t::read) << name;
  // An option outside the shared set gets an answer of its own. The comparison below still uses
  // `read`, so this call must leave the values in it as they were.
  EXPECT_EQ(hokuva::read_shared_option("--fps", "30", read, error), hokuva::shared_option_t::not_shared);

  hokuva_render::options_t tool;
  std::string message;
  ASSERT_EQ(hokuva_render::parse_options({"single", "-o", "x.png", "--at", "1", "--look", "night", "--camera", "audience",
                                          "--music", "a.ogg", "--music-offset", "-1.5", "--sound-model", "spatial"},
                                         tool, message),
            hokuva_render::parse_status_t::ok)
      << message;
  // The cast compares the shared part alone; --at and -o are the tool's own and have no
  // counterpart in `read`.
  EXPECT_TRUE(static_cast<const hokuva::shared_options_t&>(tool) == read);
  // The values given differ from the defaults, so the equality above cannot come from two
  // untouched objects.
  EXPECT_FALSE(hokuva::shared_options_t{} == read);
}

}  // namespace

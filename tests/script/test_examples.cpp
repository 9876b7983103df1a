// The example scripts a newcomer opens first compile without a warning.
#include <stdlib.h>

#include "script_fixture.h"

namespace {

// An empty fixture whose parameter is a bare file name. The list at the end of the file feeds it
// one name at a time. The length check below keeps its own table, so a new example needs an entry
// in both to get both checks.
class Example : public ::testing::TestWithParam<const char*> {};

TEST_P(Example, CompilesWithoutAWarning) {
  // Only the product list beside the example, not one of the user's.
  setenv("XDG_DATA_HOME", "/nonexistent/hokuva-test-data", 1);
  const std::string path = std::string(HOKUVA_SOURCE_DIR) + "/examples/" + GetParam();
  hokuva::compiled_script_t script;
  std::vector<hokuva::script_diagnostic_t> diagnostics;
  hokuva::compile_options_t options;
  options.report = false;
  options.diagnostics = &diagnostics;
  ASSERT_TRUE(hokuva::compile_script_file(path, script, options));
  std::vector<std::string> messages;
  // Each diagnostic is kept whatever its kind, so a mere note fails the example too, and a failure
  // prints the texts.
  for (const auto& d : diagnostics) messages.push_back(d.text());
  EXPECT_TRUE(messages.empty()) << ::testing::PrintToString(messages);
  EXPECT_FALSE(script.title.empty());
  EXPECT_FALSE(hokuva::make_show(script).empty());
}

TEST(Example, LengthsAndPositionsAreAsTheirNamesSay) {
  // The number of positions must match exactly. The last effect may fall on either bound, which
  // are in the script's own time.
  struct case_t {
    const char* file;
    std::size_t positions;
    double last_effect_low, last_effect_high;
  };
  for (const case_t k : {case_t{"single-position-demo.show.toml", 1, 20, 30},
                         case_t{"five-positions.show.toml", 5, 110, 120},
                         case_t{"chase-and-fan.show.toml", 6, 15, 30},
                         case_t{"products-demo.show.toml", 2, 15, 25}}) {
    hokuva::compiled_script_t script;
    hokuva::compile_options_t options;
    options.report = false;
    ASSERT_TRUE(hokuva::compile_script_file(std::string(HOKUVA_SOURCE_DIR) + "/examples/" + k.file,
                                            script, options));
    EXPECT_EQ(script.site.positions.size(), k.positions) << k.file;
    // A script without cues leaves this at 0, below the smallest lower bound of 15, and so fails.
    // Effects at 5, 22 and 18 give 22 whatever their order.
    double last = 0.0;
    for (const auto& c : script.cues) last = std::max(last, c.effect_time);
    EXPECT_GE(last, k.last_effect_low) << k.file;
    EXPECT_LE(last, k.last_effect_high) << k.file;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, Example,
                         ::testing::Values("single-position-demo.show.toml",
                                           "five-positions.show.toml", "chase-and-fan.show.toml",
                                           "products-demo.show.toml"),
                         [](const auto& info) {
                           std::string name = info.param;
                           // Test names may hold only letters, digits and underscores.
                           // "five-positions.show.toml" is cut at its first dot, at index 14, and
                           // becomes "five_positions". Two files with the same stem would clash.
                           name = name.substr(0, name.find('.'));
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace

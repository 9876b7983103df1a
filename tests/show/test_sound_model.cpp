/*
 * Feeds a table of texts to parse_sound_model and checks both the returned flag and the model left
 * in the output argument.
 */
#include <gtest/gtest.h>

#include "hokuva/show/sound_model.h"

namespace {

// The two names the viewer and the render tool both take, and what neither does.
TEST(SoundModel, ReadsItsTwoNamesAndNothingElse) {
  struct case_t {
    const char* text;
    bool known;
    hokuva::sound_model_t model;
  };
  const case_t cases[] = {{"plain", true, hokuva::sound_model_t::plain},
                          {"spatial", true, hokuva::sound_model_t::spatial},
                          {"Spatial", false, hokuva::sound_model_t::spatial},
                          {"", false, hokuva::sound_model_t::spatial},
                          {"plain ", false, hokuva::sound_model_t::spatial}};
  for (const case_t& c : cases) {
    // Starts each row at spatial, the value rejected texts expect back, so "plain " fails the test
    // if the parser trims it and stores plain.
    hokuva::sound_model_t model = hokuva::sound_model_t::spatial;
    EXPECT_EQ(hokuva::parse_sound_model(c.text, model), c.known) << c.text;
    EXPECT_EQ(model, c.model) << c.text;
  }
}

}  // namespace

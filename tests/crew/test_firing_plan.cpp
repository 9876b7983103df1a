// Addresses given to shots, the order of events, and each check's error on
// a table of broken plans.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>

#include "hokuva/crew/firing_plan.h"
#include "sample_plan.h"

namespace {

using namespace hokuva;
using crew_test::cue;

// Builds small crew plans by hand, runs plan_firing on them and checks the events or the error
// that comes back. The address and order tests go through events_of, which expects an error count
// of zero and hands over the events. The table tests start from base_plan, prove that it passes,
// let one row of k_broken spoil it and expect a single error, both in the list and on stderr. The
// expected pins depend on the order of the cues and on the modules each position is given, so
// changing a plan's setup moves the numbers checked below it.
std::vector<firing_event_t> events_of(const crew_plan_t& plan) {
  std::vector<firing_event_t> events;
  std::vector<firing_error_t> errors;
  EXPECT_EQ(plan_firing(plan, events, errors), 0);
  return events;
}

TEST(firing_plan, every_shot_gets_one_address_in_ignition_order) {
  const std::vector<firing_event_t> events = events_of(crew_test::sample_plan());
  // 1 peony + 4 comets + 2 crossettes + 1 cake + 1 willow + salute + palm + mine.
  ASSERT_EQ(events.size(), 12u);
  // Numbers count from 1 in list order. Equal ignition times are allowed between neighbours, hence
  // "less or equal".
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].m_number, static_cast<int>(i) + 1);
    if (i > 0) {
      EXPECT_LE(events[i - 1].m_ignition, events[i].m_ignition);
    }
  }
  // The peony (line 12) and the mine (line 19) both ignite at 0.40 s: cue order.
  EXPECT_EQ(events[0].m_line, 12);
  EXPECT_EQ(events[1].m_line, 19);
  EXPECT_DOUBLE_EQ(events[0].m_ignition, 0.4);

  // An address is position, module and pin together. insert().second turns false on a repeated
  // triple, so a pin given out twice fails here.
  std::set<std::tuple<std::string, int, int>> addresses;
  for (const firing_event_t& e : events) {
    EXPECT_TRUE(addresses.insert({e.m_position, e.m_module, e.m_pin}).second);
    EXPECT_DOUBLE_EQ(e.m_ignition, e.m_effect_time - e.m_prefire);
  }
}

TEST(firing_plan, pins_in_order_step_around_explicit_ones) {
  crew_plan_t plan;
  plan.m_show.m_duration_s = 60;
  // A has two given modules, number 4 with 3 pins and number 7 with 2, five pins in all. B has
  // none given, so one of 4 pins is made for it. The fixed cue and the chase's four shots on A use
  // up A's five pins exactly.
  plan.m_positions = {{"A", {0, 0}, {{4, 3}, {7, 2}}, 18, 0, 0}, {"B", {0, 0}, {}, 4, 0, 0}};
  // The fixed cue fires last, at 10 s, yet its pin must already be kept free when the earlier
  // chase shots are given theirs.
  hokuva::crew_cue_t fixed = cue(1, "fixed", 0, 10, 0, {"A"});
  fixed.m_module = 4;
  fixed.m_pin = 2;
  hokuva::crew_cue_t chase = cue(2, "chase", 0, 1, 0, {"A", "B"});
  chase.m_shots = 8;
  // Eight shots 0.5 s apart from 1.0 s: the last is at 1.0 + 7 * 0.5 = 4.5 s, still ahead of the
  // fixed cue.
  chase.m_step = 0.5;
  plan.m_cues = {fixed, chase};
  const std::vector<firing_event_t> events = events_of(plan);
  ASSERT_EQ(events.size(), 9u);
  // Chase shots alternate A, B; A's pins in order skip module 4 pin 2; B's
  // module is numbered after the highest given one.
  const std::tuple<std::string, int, int, double> expected[] = {
      {"A", 4, 1, 1.0}, {"B", 8, 1, 1.5}, {"A", 4, 3, 2.0}, {"B", 8, 2, 2.5}, {"A", 7, 1, 3.0},
      {"B", 8, 3, 3.5}, {"A", 7, 2, 4.0}, {"B", 8, 4, 4.5}, {"A", 4, 2, 10.0}};
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].m_position, std::get<0>(expected[i])) << i;
    EXPECT_EQ(events[i].m_module, std::get<1>(expected[i])) << i;
    EXPECT_EQ(events[i].m_pin, std::get<2>(expected[i])) << i;
    EXPECT_DOUBLE_EQ(events[i].m_effect_time, std::get<3>(expected[i])) << i;
  }
  // The result is indexed like m_positions, so entry 1 is B. Its module is number 8, one above A's
  // highest, 7.
  const auto modules = position_modules(plan);
  ASSERT_EQ(modules[1].size(), 1u);
  EXPECT_EQ(modules[1][0].m_number, 8);
  EXPECT_EQ(modules[1][0].m_pins, 4);
}

TEST(firing_plan, a_cake_takes_one_pin_and_given_shot_times_win) {
  crew_plan_t plan;
  plan.m_positions = {{"A", {0, 0}, {}, 18, 0, 0}};
  hokuva::crew_cue_t cake = cue(3, "cake", 20, 5, 0.5, {"A"});
  cake.m_shots = 49;
  cake.m_single_pin = true;
  hokuva::crew_cue_t fan = cue(4, "fan", 0, 0, 0, {"A"});
  // The given times replace the cue's effect time of 0 and set the number of shots: three here,
  // and one event for the whole cake, make four.
  fan.m_shot_times = {7.0, 6.5, 8.25};
  plan.m_cues = {cake, fan};
  const std::vector<firing_event_t> events = events_of(plan);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].m_line, 3);
  EXPECT_DOUBLE_EQ(events[0].m_ignition, 4.5);
  EXPECT_DOUBLE_EQ(events[1].m_effect_time, 6.5);
  // Pins follow the order in which the shots are listed, not the order of ignition. The cake takes
  // pin 1, the shot at 7.0 s pin 2 and the one at 6.5 s pin 3, though 6.5 s comes first among the
  // events.
  EXPECT_EQ(events[1].m_pin, 3);
  EXPECT_DOUBLE_EQ(events[3].m_effect_time, 8.25);
}

// One way to spoil base_plan. m_line is the script line the error must carry, and m_text is a part
// of its message, not the whole.
struct broken_case_t {
  const char* m_name;
  std::function<void(crew_plan_t&)> m_break;
  int m_line;
  const char* m_text;
};

// A valid plan with little room to spare: A has one module of 6 pins and B a single one of 2, and
// each already loses a pin to a cue. The table's rows count on these numbers.
crew_plan_t base_plan() {
  crew_plan_t plan;
  plan.m_show.m_duration_s = 60;
  plan.m_positions = {{"A", {0, 0}, {{1, 6}}, 18, 0, 0}, {"B", {10, 0}, {}, 2, 1, 0}};
  plan.m_cues = {cue(10, "peony", 100, 5, 2.5, {"A"}), cue(11, "comet", 0, 6, 0.2, {"B"})};
  return plan;
}

// Takes the cue by value, so the caller's cue stays as it was and the changed copy is returned.
crew_cue_t at_pin(crew_cue_t c, int module, int pin) {
  c.m_module = module;
  c.m_pin = pin;
  return c;
}

// Each row must cause exactly one error, so its change may not trip a second check. m_name becomes
// part of the test's name and has to be unique, with letters, digits and underscores only.
const broken_case_t k_broken[] = {
    {"two_cues_on_one_pin",
     [](crew_plan_t& p) {
       p.m_cues.push_back(at_pin(cue(20, "a", 0, 9, 0, {"A"}), 1, 3));
       p.m_cues.push_back(at_pin(cue(21, "b", 0, 12, 0, {"A"}), 1, 3));
     },
     21, "already holds the cue of line 20"},
    {"one_pin_lit_twice_within_resolution",
     [](crew_plan_t& p) {
       // The same pin again, but 0.004 s apart, below the resolution of 0.01 s, which gives the
       // other message.
       p.m_cues.push_back(at_pin(cue(22, "a", 0, 9.000, 0, {"A"}), 1, 4));
       p.m_cues.push_back(at_pin(cue(23, "b", 0, 9.004, 0, {"A"}), 1, 4));
     },
     23, "lit twice within 0.01 s"},
    {"ignition_inside_the_lead_in",
     [](crew_plan_t& p) { p.m_cues[0].m_prefire = 5.5; },
     10, "inside the 10 s timecode lead-in"},
    {"negative_ignition_when_started_by_hand",
     [](crew_plan_t& p) {
       // Without the timecode lock there is no lead-in to name, so the message gives the time
       // itself: 0.1 - 0.2 = -0.10 s.
       p.m_show.m_timecode_locked = false;
       p.m_cues[1].m_effect_time = 0.1;
     },
     11, "negative ignition time -0.10 s"},
    {"position_without_enough_pins",
     [](crew_plan_t& p) {
       // The comet holds one of B's two pins, so the second shot of this chase finds none left.
       crew_cue_t chase = cue(30, "chase", 0, 20, 0, {"B"});
       chase.m_shots = 2;
       p.m_cues.push_back(chase);
     },
     30, "position B has not enough pins"},
    {"given_modules_too_small",
     [](crew_plan_t& p) {
       // The peony holds one of the six pins of A's given module. Six more shots would need seven,
       // and no further module is added to given ones.
       crew_cue_t chase = cue(31, "chase", 0, 20, 0, {"A"});
       chase.m_shots = 6;
       p.m_cues.push_back(chase);
     },
     31, "position A has not enough pins"},
    {"position_not_on_the_site",
     [](crew_plan_t& p) { p.m_cues.push_back(cue(32, "mine", 0, 20, 0, {"Z9"})); },
     32, "position \"Z9\" is not on the site"},
    {"explicit_pin_off_the_module",
     [](crew_plan_t& p) { p.m_cues.push_back(at_pin(cue(33, "mine", 0, 20, 0, {"A"}), 1, 7)); },
     33, "module 1 pin 7 is not on position A"},
    {"explicit_module_of_another_position",
     [](crew_plan_t& p) { p.m_cues.push_back(at_pin(cue(34, "mine", 0, 20, 0, {"B"}), 1, 1)); },
     34, "module 1 pin 1 is not on position B"},
};

class broken_plan : public testing::TestWithParam<broken_case_t> {};

TEST_P(broken_plan, gives_one_error_naming_its_line) {
  crew_plan_t plan = base_plan();
  {
    // The unspoiled plan must pass first, otherwise the error below might not come from the row's
    // change.
    std::vector<firing_event_t> events;
    std::vector<firing_error_t> errors;
    ASSERT_EQ(plan_firing(plan, events, errors), 0);
  }
  GetParam().m_break(plan);
  plan.m_show.m_script = "plan.show.toml";
  std::vector<firing_event_t> events;
  std::vector<firing_error_t> errors;
  // The capture ends before the first ASSERT, so a failing check can't return with stderr still
  // held back.
  testing::internal::CaptureStderr();
  const int count = plan_firing(plan, events, errors);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(count, 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].m_line, GetParam().m_line);
  EXPECT_NE(errors[0].m_text.find(GetParam().m_text), std::string::npos) << errors[0].m_text;
  // Written as the compiler writes its messages: script, line, column.
  EXPECT_EQ(errors[0].m_located, "plan.show.toml:" + std::to_string(GetParam().m_line) + ":0: " + errors[0].m_text);
  EXPECT_NE(err.find(errors[0].m_located + "\n"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(checks, broken_plan, testing::ValuesIn(k_broken),
                         [](const auto& info) { return std::string(info.param.m_name); });

}  // namespace

#pragma once
// A small show with every kind of cue the crew library handles: single
// shells, a chase, a fan over two positions, a cake on one pin, an explicit
// address, names that need quoting, a tie in ignition time, a cue too close
// to the audience, and warnings of the compiler.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "hokuva/crew/crew_plan.h"

namespace crew_test {

inline hokuva::crew_cue_t cue(int line, const char* effect, double calibre, double effect_time,
                              double prefire, std::vector<std::string> positions) {
  hokuva::crew_cue_t c;
  c.m_line = line;
  c.m_effect = effect;
  c.m_calibre_mm = calibre;
  c.m_effect_time = effect_time;
  c.m_prefire = prefire;
  c.m_positions = std::move(positions);
  return c;
}

inline hokuva::crew_plan_t sample_plan() {
  hokuva::crew_plan_t plan;
  plan.m_show.m_title = "Harbour Night";
  plan.m_show.m_venue = "North quay";
  plan.m_show.m_date = "2027-07-14";
  plan.m_show.m_designer = "A. Designer";
  plan.m_show.m_duration_s = 30;
  plan.m_show.m_music_path = "music/harbour.mp3";
  plan.m_show.m_fps = 30;

  hokuva::crew_position_t b1{"B1", {-60, 0}, {{1, 18}}, 18, 0, 0};
  hokuva::crew_position_t b2{"B2", {60, 0}, {}, 18, 0, -10};
  hokuva::crew_position_t f1{"F1", {0, -40}, {}, 6, 0, 0};
  plan.m_positions = {b1, b2, f1};
  plan.m_site.m_audience_line = {{-200, -150}, {200, -150}};

  plan.m_cues.push_back(cue(12, "peony", 100, 3.0, 2.6, {"B1"}));
  hokuva::crew_cue_t chase = cue(13, "comet", 0, 5.0, 0.2, {"F1"});
  chase.m_shots = 4;
  chase.m_step = 0.25;
  plan.m_cues.push_back(chase);
  hokuva::crew_cue_t fan = cue(14, "crossette", 125, 8.0, 3.1, {"B1", "B2"});
  fan.m_shots = 2;
  fan.m_angle_deg = 10;
  plan.m_cues.push_back(fan);
  hokuva::crew_cue_t cake = cue(15, "cake 25 shots", 30, 10.0, 0.5, {"B2"});
  cake.m_shots = 25;
  cake.m_step = 0.2;
  cake.m_single_pin = true;
  plan.m_cues.push_back(cake);
  hokuva::crew_cue_t willow = cue(16, "willow", 150, 12.0, 3.5, {"F1"});
  willow.m_quantity = 2;
  plan.m_cues.push_back(willow);
  hokuva::crew_cue_t salute = cue(17, "salute", 75, 6.0, 2.2, {"B1"});
  salute.m_module = 1;
  salute.m_pin = 10;
  plan.m_cues.push_back(salute);
  plan.m_cues.push_back(cue(18, "palm, golden \xe2\x80\x94 tail", 100, 20.0, 2.6, {"B2"}));
  plan.m_cues.push_back(cue(19, "mine", 0, 0.4, 0, {"F1"}));

  plan.m_warnings.push_back({"harbour.show.toml", 14, "two 125 mm shells burst within 0.5 s at B1"});
  plan.m_warnings.push_back({"harbour.show.toml", 21, "beat 99 is past the end of the beat map"});
  for (int i = 0; i < 300; ++i) {
    const double t = i * 0.1;
    const float level = static_cast<float>(0.8 * std::fabs(std::sin(t * 1.3)) * std::exp(-t / 40));
    plan.m_wave_min.push_back(-level);
    plan.m_wave_max.push_back(level * 0.9f);
  }
  return plan;
}

// The folders made by scratch_dir, removed when the test program ends
// (kept when HOKUVA_KEEP_SCRATCH is set, to look at what a test wrote).
struct scratch_dirs_t {
  std::vector<std::filesystem::path> m_dirs;
  ~scratch_dirs_t() {
    if (std::getenv("HOKUVA_KEEP_SCRATCH")) return;
    std::error_code ignored;
    for (const auto& dir : m_dirs) std::filesystem::remove_all(dir, ignored);
  }
};

// A folder of the test's own, emptied first.
inline std::filesystem::path scratch_dir(const std::string& name) {
  static scratch_dirs_t made;
  const auto dir = std::filesystem::temp_directory_path() / ("hokuva_crew_" + name + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  made.m_dirs.push_back(dir);
  return dir;
}

inline std::filesystem::path source_path(const std::string& relative) {
  return std::filesystem::path(HOKUVA_SOURCE_DIR) / "tests/crew" / relative;
}

// Set when expected files and golden pictures are to be written again.
inline bool updating_expected() { return std::getenv("HOKUVA_UPDATE_EXPECTED") != nullptr; }

}  // namespace crew_test

// The overlay's timecode line: lead-in + show time at the script's rate,
// following a saved script's new timecode, and none without a script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "viewer_fixture.h"

namespace {

namespace fs = std::filesystem;
using viewer_test::Viewer;

std::string script_with(const std::string& timecode) {
  return "[show]\ntitle = \"Timecode\"\n" + timecode +
         "\n[site]\n[[site.position]]\nname = \"B1\"\nat = [0, 0]\n"
         "\n[[cue]]\nat = 8.0\neffect = \"peony\"\nposition = \"B1\"\n";
}

void write(const fs::path& path, const std::string& text) {
  const fs::path part = path.string() + ".part";
  std::ofstream(part) << text;
  fs::rename(part, path);
}

class OverlayTimecode : public Viewer {};

TEST_F(OverlayTimecode, ReadsLeadInPlusShowTimeAtTheScriptsRate) {
  const fs::path script = fs::path(folder()) / "timecode.show.toml";
  write(script, script_with("timecode = { fps = 25, lead_in = 5 }\n"));
  open({"--window", "--mute", script.string()});
  view->seek(3.0f);
  EXPECT_EQ(view->overlay_timecode(view->current_show_time()), "00:00:08:00");
  view->seek(6.52f);
  view->keyboard(' ', 0, 0);  // paused, so the time stays put through the save
  EXPECT_EQ(view->overlay_timecode(view->current_show_time()), "00:00:11:13");

  write(script, script_with(""));
  for (int i = 0; i < 5; ++i) {
    advance(120);
    view->idle();
  }
  view->finish_pending_reload();
  EXPECT_EQ(view->overlay_timecode(view->current_show_time()), "00:00:16:16") << "a save without timecode: 30 fps and 10 s of lead-in";
}

TEST_F(OverlayTimecode, NoneWithoutAScript) {
  open({"--window", "--mute", "simple"});
  EXPECT_EQ(view->overlay_timecode(view->current_show_time()), "");
}

}  // namespace

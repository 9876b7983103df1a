// A show script under the running viewer: a save is played at once at the
// same show time; a broken save leaves the last good show on, its error
// shown in the overlay.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "hokuva/music/beat_cache.h"
#include "hokuva/script/script.h"
#include "sound_music.h"
#include "test_support/run_program.h"
#include "viewer_fixture.h"

namespace {

namespace fs = std::filesystem;
using viewer_test::Viewer;

std::string script_with(const std::string& cues) {
  return "[show]\ntitle = \"Reload\"\n\n[site]\naudience = [[-200, -150], [200, -150]]\n"
         "[[site.position]]\nname = \"B1\"\nat = [0, 0]\n" +
         cues;
}

const std::string s_one_cue = "\n[[cue]]\nat = 8.0\neffect = \"peony\"\ncaliber = 100\nposition = \"B1\"\n";
const std::string s_two_cues = s_one_cue + "\n[[cue]]\nat = 9.0\neffect = \"willow\"\ncaliber = 75\nposition = \"B1\"\n";

void write(const fs::path& path, const std::string& text) {
  // Written beside and renamed, as editors save: the watch sees a new file.
  const fs::path part = path.string() + ".part";
  std::ofstream(part) << text;
  fs::rename(part, path);
}

class ScriptReload : public Viewer {
 protected:
  fs::path m_script = fs::path(folder()) / "reload.show.toml";

  // Enough idle steps, the clock moving on, for a save to be seen and held still.
  void let_the_watch_look() {
    for (int i = 0; i < 5; ++i) {
      advance(120);
      view->idle();
    }
    // A save is compiled on a worker: its show is in once that is done.
    view->finish_pending_reload();
  }
};

TEST_F(ScriptReload, ASavedCueIsPlayedAtTheSameShowTimeAndABrokenSaveKeepsTheLastGoodShow) {
  write(m_script, script_with(s_one_cue));
  open({"--window", "--mute", m_script.string()});
  const std::size_t one = shells_played().size();
  ASSERT_EQ(one, 1u);
  view->seek(3.0f);
  view->keyboard(' ', 0, 0);  // paused at 3 s
  ASSERT_TRUE(view->m_clock.paused());

  write(m_script, script_with(s_two_cues));
  let_the_watch_look();
  EXPECT_EQ(shells_played().size(), 2u) << "the new cue is in the show";
  EXPECT_TRUE(view->m_clock.paused()) << "still paused";
  EXPECT_NEAR(view->current_show_time(), 3.0f, 0.01f) << "at the same show time";
  EXPECT_TRUE(view->m_script_error.empty());

  write(m_script, script_with(s_two_cues + "\n[[cue]]\nat = 10.0\neffect = \"peonyy\"\nposition = \"B1\"\n"));
  let_the_watch_look();
  EXPECT_EQ(shells_played().size(), 2u) << "the last good show plays on";
  EXPECT_NE(view->m_script_error.find("reload.show.toml:"), std::string::npos) << view->m_script_error;
  EXPECT_NE(view->m_script_error.find("did you mean 'peony'?"), std::string::npos) << view->m_script_error;
  EXPECT_EQ(view->m_script_error.find(" more on standard error"), std::string::npos) << "one error, told whole";

  write(m_script, script_with(s_two_cues + "\n[[cue]]\nat = 10.0\neffect = \"peonyy\"\nposition = \"B1\"\n" +
                              "\n[[cue]]\nat = 11.0\neffect = \"willo\"\nposition = \"B1\"\n"));
  let_the_watch_look();
  EXPECT_NE(view->m_script_error.find("did you mean 'peony'?) (and 1 more on standard error)"), std::string::npos)
      << view->m_script_error;

  write(m_script, script_with(s_one_cue));
  let_the_watch_look();
  EXPECT_EQ(shells_played().size(), 1u);
  EXPECT_TRUE(view->m_script_error.empty()) << "a good save clears the error";
}

// Paused, the viewer gets no idle calls: the window manager's timer, asked
// for by the pause, looks at the script and shows a save at once.
TEST_F(ScriptReload, ASaveWhilePausedIsShownAtOnceByTheTimer) {
  write(m_script, script_with(s_one_cue));
  open({"--window", "--mute", m_script.string()});
  view->seek(3.0f);
  view->keyboard(' ', 0, 0);
  ASSERT_TRUE(view->m_clock.paused());
  gems::glfwyMGR4& manager = *gems::singleton<gems::glfwyMGR4>::ms_singleton;
  ASSERT_TRUE(manager.m_timers.count(view.get())) << "the pause asks for a timer";
  ASSERT_FALSE(manager.m_idle);

  write(m_script, script_with(s_two_cues));
  for (int i = 0; i < 3 && shells_played().size() == 1u; ++i) {
    advance(120);
    manager.m_redisplay = false;
    view->timer();  // as the loop calls it when due
    EXPECT_TRUE(manager.m_timers.count(view.get())) << "asked again while paused";
  }
  // Compiled on a worker: in the show as soon as that is done.
  view->finish_pending_reload();
  EXPECT_EQ(shells_played().size(), 2u) << "the save is in the show";
  EXPECT_TRUE(manager.m_redisplay) << "and drawn";
  EXPECT_TRUE(view->m_clock.paused());
  EXPECT_NEAR(view->current_show_time(), 3.0f, 0.01f);

  // Playing again, the timer is not renewed: idle looks from now on.
  view->keyboard(' ', 0, 0);
  manager.m_timers.clear();
  view->timer();
  EXPECT_TRUE(manager.m_timers.empty());
}

// A save that gives the show a pre-roll moves every show time later by it:
// the viewer stays at the same moment of the script.
TEST_F(ScriptReload, ASaveThatAddsAPrerollStaysAtTheSameMomentOfTheScript) {
  write(m_script, script_with(s_one_cue));
  open({"--window", "--mute", m_script.string()});
  view->seek(3.0f);
  view->keyboard(' ', 0, 0);
  write(m_script, script_with(s_one_cue + "\n[[cue]]\nat = 1.0\neffect = \"peony\"\ncaliber = 100\nposition = \"B1\"\n"));
  let_the_watch_look();
  const std::vector<hokuva::firework_t> shells = shells_played();
  ASSERT_EQ(shells.size(), 2u);
  const double preroll = view->m_recording.preroll;
  EXPECT_NEAR(preroll, 3.857, 0.001);
  EXPECT_NEAR(view->current_show_time(), 3.0 + preroll, 0.01);
  EXPECT_NEAR(std::min(shells[0].launchtime, shells[1].launchtime), 0.0f, 1e-4f) << "the new first launch is show time 0";
}

// A FIFO put where the script was is refused at once, never waited on: the
// viewer goes on playing the last good show and says why in the overlay.
TEST_F(ScriptReload, AScriptReplacedByAFifoIsRefusedWithoutFreezingTheViewer) {
  write(m_script, script_with(s_one_cue));
  open({"--window", "--mute", m_script.string()});
  ASSERT_EQ(shells_played().size(), 1u);
  const fs::path fifo = m_script.string() + ".fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::rename(fifo, m_script);
  let_the_watch_look();
  EXPECT_EQ(shells_played().size(), 1u) << "the last good show plays on";
  EXPECT_NE(view->m_script_error.find("is a FIFO, not a regular file"), std::string::npos) << view->m_script_error;
  fs::remove(m_script);
  write(m_script, script_with(s_two_cues));
  let_the_watch_look();
  EXPECT_EQ(shells_played().size(), 2u);
}

TEST_F(ScriptReload, AScriptOpensWithItsCompiledShowRaisedForPlaying) {
  write(m_script, script_with(s_two_cues));
  open({"--window", "--mute", m_script.string()});
  ASSERT_EQ(shells_played().size(), 2u);
  // Launch points at the site's ground, raised as every show is for playing.
  for (const hokuva::firework_t& f : shells_played()) EXPECT_NEAR(f.position.z, 1000.0f, 1e-3f);
}

TEST_F(ScriptReload, AScriptOpensInTheNightLookFromTheAudienceUnlessTheCommandLineSaysOtherwise) {
  write(m_script, script_with(s_two_cues));
  open({"--window", "--mute", m_script.string()});
  EXPECT_STREQ(view->m_player.look().name(), "night");
  EXPECT_FALSE(view->m_camera.is_specified()) << "the audience's view, not the fixed camera";
  TearDown();
  SetUp();
  open({"--window", "--mute", "--look", "classic", "--camera", "specified", m_script.string()});
  EXPECT_STREQ(view->m_player.look().name(), "classic");
  EXPECT_TRUE(view->m_camera.is_specified());
}

// The site's water and wind go to the look; its audience is where the eye stands.
TEST_F(ScriptReload, AScriptsSiteReachesTheLookAndItsAudienceHoldsTheEye) {
  std::string text = script_with(s_two_cues);
  text.insert(text.find("[[site.position]]"), "water = true\nwind = [-3, 2]\n");
  write(m_script, text);
  open({"--window", "--mute", m_script.string()});
  EXPECT_TRUE(view->m_player.m_site.water);
  EXPECT_EQ(view->m_player.m_site.wind_x, -3.0f);
  EXPECT_EQ(view->m_player.m_site.wind_y, 2.0f);
  EXPECT_NEAR(view->m_player.m_site.shore.y, -15.0f, 1e-3f) << "in front of the position, towards the audience";
  // At the audience, or the few metres behind it that the widest lens needs
  // to frame the tall burst from so close.
  EXPECT_NEAR(view->m_camera.eye().x, 0.0f, 1e-2f);
  EXPECT_LE(view->m_camera.eye().y, -150.0f + 1e-3f);
  EXPECT_GE(view->m_camera.eye().y, -155.0f);
  EXPECT_NEAR(view->m_camera.eye().z, 1001.7f, 1e-3f) << "at eye height above the ground";

  write(m_script, script_with(s_two_cues));
  let_the_watch_look();
  EXPECT_FALSE(view->m_player.m_site.water) << "a save without water takes it away";
  EXPECT_EQ(view->m_player.m_site.wind_x, hokuva::site_settings_t{}.wind_x);
}

TEST_F(ScriptReload, AScriptsOwnCameraIsTheStartCamera) {
  write(m_script, script_with(s_one_cue) + "\n[site.camera]\neye = [0, -400, 2]\ntarget = [0, 0, 120]\n");
  open({"--window", "--mute", m_script.string()});
  EXPECT_NEAR(view->m_camera.eye().y, -400.0f, 1e-3f);
  EXPECT_NEAR(view->m_camera.eye().z, 1002.0f, 1e-3f) << "site metres raised for playing";
  EXPECT_NEAR(view->m_camera.target().z, 1120.0f, 1e-3f);
}

// A script's soundtrack follows the script: naming other music, or saving the
// music file itself anew, reopens it; the show keeps its time.
TEST_F(ScriptReload, NewMusicReplacesTheSoundtrackTheScriptBrought) {
  const fs::path dir = folder();
  for (const char* name : {"first.wav", "second.wav"})
    ASSERT_EQ(std::system(("sox -n -r 48000 -c 2 " + (dir / name).string() + " synth 20 sine 440 vol 0.1").c_str()), 0);
  const std::string with_music = "[show]\ntitle = \"Music\"\nmusic = \"first.wav\"\n";
  const std::string site = "\n[site]\naudience = [[-200, -150], [200, -150]]\n[[site.position]]\nname = \"B1\"\nat = [0, 0]\n";
  write(m_script, with_music + site + s_one_cue);
  auto music = hokuva::open_music((dir / "first.wav").string(), 0.0f);
  ASSERT_TRUE(music);
  open({"--window", "--mute", m_script.string()});
  view->m_music = std::move(music);
  EXPECT_EQ(view->m_music->track.path(), (dir / "first.wav").string());

  write(m_script, "[show]\ntitle = \"Music\"\nmusic = \"second.wav\"\n" + site + s_one_cue);
  let_the_watch_look();
  EXPECT_EQ(view->m_music->track.path(), (dir / "second.wav").string()) << "the script names other music";
  EXPECT_TRUE(view->m_script_error.empty()) << view->m_script_error;

  write(m_script, "[show]\ntitle = \"Music\"\nmusic = \"missing.wav\"\n" + site + s_one_cue);
  let_the_watch_look();
  EXPECT_EQ(view->m_music->track.path(), (dir / "second.wav").string()) << "music that cannot be opened leaves the old";
}

TEST_F(ScriptReload, AMarkerMovedInTheBeatFileMovesItsCue) {
  const fs::path dir = folder();
  ASSERT_EQ(std::system(("sox -n -r 48000 -c 2 " + (dir / "song.wav").string() + " synth 20 sine 440 vol 0.1").c_str()), 0);
  const std::string head = "[show]\ntitle = \"Markers\"\nmusic = \"song.wav\"\n[music]\ntempo = 120\ndownbeat = 0.5\n";
  const std::string site = "\n[site]\naudience = [[-200, -150], [200, -150]]\n[[site.position]]\nname = \"B1\"\nat = [0, 0]\n";
  auto cue_at = [](const std::string& at) {
    return "\n[[cue]]\nat = \"" + at + "\"\neffect = \"peony\"\nposition = \"B1\"\n";
  };
  // A first compile makes the beat file; a marker is written into it by hand.
  write(m_script, head + site + cue_at("bar 4.1"));
  hokuva::compiled_script_t made;
  hokuva::compile_options_t quiet;
  quiet.report = false;
  ASSERT_TRUE(hokuva::compile_script_file(m_script.string(), made, quiet));
  const fs::path beats = hokuva::beats_path_for(m_script.string());
  const std::string beat_file = test_support::read_file(beats);
  write(beats, beat_file + "marker drop 6.000\n");
  write(m_script, head + site + cue_at("marker:drop"));

  open({"--window", "--mute", m_script.string()});
  auto burst = [&] {
    const auto shells = shells_played();
    return shells.at(0).launchtime + shells.at(0).bursttime;
  };
  ASSERT_EQ(shells_played().size(), 1u);
  EXPECT_NEAR(burst(), 6.0f, 0.001f);

  write(beats, beat_file + "marker drop 7.250\n");
  let_the_watch_look();
  EXPECT_NEAR(burst(), 7.25f, 0.001f) << "the beat file is watched with the script";
  EXPECT_TRUE(view->m_script_error.empty()) << view->m_script_error;
  // Nothing more to read: the compile wrote no beat file of its own to be taken for a save.
  const hokuva::playable_show_t* playing = view->m_player.m_show.get();
  let_the_watch_look();
  EXPECT_EQ(view->m_player.m_show.get(), playing) << "compiled again with no save";
}

}  // namespace

namespace {

// A save is compiled away from the picture: the frame it is seen in, and
// those after it until the compile is done, play the old show, and the new
// one takes over at the same show time.
TEST_F(ScriptReload, ASaveCompilesOnAWorkerWhileTheOldShowPlaysOn) {
  write(m_script, script_with(s_one_cue));
  open({"--window", "--mute", m_script.string()});
  view->seek(2.0f);
  const hokuva::playable_show_t* old = view->m_player.m_show.get();
  write(m_script, script_with(s_two_cues));
  for (int i = 0; i < 5; ++i) {
    advance(120);
    view->idle();
    // Each frame draws a show whole: the old one or the new one.
    EXPECT_TRUE(view->m_player.m_show.get() == old || shells_played().size() == 2u);
  }
  view->finish_pending_reload();
  EXPECT_NE(view->m_player.m_show.get(), old);
  EXPECT_EQ(shells_played().size(), 2u);
  EXPECT_NEAR(view->current_show_time(), 2.6f, 0.01f) << "on from where it was";
}

}  // namespace

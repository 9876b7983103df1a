// A show that cannot be played is told in the same words by every program
// that plays one: the viewer, hokuva-render and hokuva-show frame and stats.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hokuva/show/built_in_shows.h"
#include "test_support/run_program.h"
#include "viewer_process.h"

namespace {

namespace fs = std::filesystem;

struct program_t {
  const char* name;
  // The arguments around the show's name.
  std::vector<std::string> before, after;
  // hokuva-show's commands take an empty show; the others have nothing to draw.
  bool plays_empty;
};

const program_t s_programs[] = {
    {"hokuva", {}, {}, false},
    {"hokuva-render", {}, {"--at", "1", "-o", "out.png"}, false},
    {"hokuva-show", {"frame"}, {"1"}, true},
    {"hokuva-show", {"stats"}, {}, true},
};

struct fault_t {
  const char* what;
  std::string show;
  // What follows "PROGRAM: SHOW: "; a script's own line when `whole` is set.
  std::string said;
  bool whole = false;
  bool empty = false;  // a show with nothing in it
};

TEST(ShowFaults, EveryProgramSaysTheSameLine) {
  const fs::path dir = e2e::make_temp_folder();
  std::ofstream(dir / "a-file") << "x";
  fs::create_directory(dir / "folder.show");
  // A count of one shell, then the file ends.
  std::ofstream(dir / "broken.show") << "1\r\n0\r\n";
  std::ofstream(dir / "long.show") << std::string(5000, '7') << "\r\n";
  std::ofstream(dir / "empty.show") << "0\r\n";
  std::ofstream(dir / "bad.show.toml") << "[show]\ntitle = \"t\"\nnonsense here\n";
  std::ofstream(dir / "quiet.show.toml") << "[show]\ntitle = \"nothing yet\"\n";
  const std::string names = hokuva::built_in_show_names();
  const std::string d = dir.string() + "/";
  const fault_t faults[] = {
      {"missing file", d + "missing.show", "cannot be read: No such file or directory (nor is it a built-in show: " + names + ")"},
      {"unknown built-in show", "susukii", "cannot be read: No such file or directory (nor is it a built-in show: " + names + ")"},
      {"unreadable path", d + "a-file/x.show", "cannot be read: Not a directory"},
      {"folder", d + "folder.show", "is a folder, not a show file"},
      {"not a show", d + "broken.show",
       "is not a show file: reading stopped at line 3: the file ends before the last record its counts announce"},
      {"line too long", d + "long.show", "is not a show file: reading stopped at line 1: the line is longer than 4096 bytes"},
      {"bad script line", d + "bad.show.toml", "", true},
      {"show file without shells", d + "empty.show", "holds no shells: there is nothing to show", false, true},
      {"script without cues", d + "quiet.show.toml", "holds no cues: there is nothing to show", false, true},
  };
  std::string script_line;
  for (const fault_t& f : faults) {
    for (const program_t& p : s_programs) {
      SCOPED_TRACE(std::string(f.what) + " through " + p.name + " " + (p.before.empty() ? "" : p.before[0]));
      if (f.empty && p.plays_empty) continue;
      std::vector<std::string> args = p.before;
      args.push_back(f.show);
      args.insert(args.end(), p.after.begin(), p.after.end());
      const test_support::program_run_t r = test_support::run_program(std::string(HOKUVA_BIN_DIR) + "/" + p.name, args, dir);
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_EQ(r.out, "");
      if (!f.whole) {
        EXPECT_EQ(r.err, std::string(p.name) + ": " + f.show + ": " + f.said + "\n");
        continue;
      }
      // The script's own line, at its place in it, the same from every program.
      EXPECT_EQ(r.err.rfind(f.show + ":3:", 0), 0u) << r.err;
      if (script_line.empty()) script_line = r.err;
      EXPECT_EQ(r.err, script_line);
    }
  }
  fs::remove_all(dir);
}

}  // namespace

// The show library stays free of OpenGL, GLFW and OpenAL: no file under
// show/ includes, directly or through another header of ours, a header of
// the renderer, the viewer, GL, EGL, GLFW or OpenAL.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "test_support/include_lines.h"

namespace {

namespace fs = std::filesystem;

const fs::path s_root = HOKUVA_SOURCE_DIR;

// The include folders a show file may reach our headers through.
const std::vector<fs::path> s_reachable = {s_root / "show/include", s_root / "show/src", s_root / "show/reference/include",
                                           s_root / "geometry/include", s_root / "utility/include"};

bool forbidden(const std::string& header) {
  static const std::regex system_header(R"(^(GL|GLES\d*|EGL|KHR|GLFW|AL|alc?)/|^gl_extloader|^gl_resolver|^libgr/glerror\.h$)");
  if (std::regex_search(header, system_header)) return true;
  for (const char* dir : {"render/include", "render/src", "viewer/src", "viewer/include", "glloader/include",
                          "framework/include", "audio/include"})
    if (fs::exists(s_root / dir / header)) return true;
  return false;
}

using test_support::includes_of;

// Every forbidden header a file reaches, with the chain that reaches it.
void walk(const fs::path& file, const std::string& chain, std::set<fs::path>& seen, std::vector<std::string>& faults) {
  if (!seen.insert(fs::weakly_canonical(file)).second) return;
  for (const std::string& header : includes_of(file)) {
    const std::string here = chain + " -> " + header;
    if (forbidden(header)) {
      faults.push_back(here);
      continue;
    }
    std::vector<fs::path> candidates = {file.parent_path() / header};
    for (const fs::path& dir : s_reachable) candidates.push_back(dir / header);
    for (const fs::path& c : candidates)
      if (fs::is_regular_file(c)) {
        walk(c, here, seen, faults);
        break;
      }
  }
}

TEST(ShowIncludes, NoFileUnderShowReachesARendererViewerGlGlfwOrOpenAlHeader) {
  std::vector<std::string> faults;
  std::size_t files = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(s_root / "show")) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    ++files;
    std::set<fs::path> seen;
    walk(e.path(), fs::relative(e.path(), s_root).string(), seen, faults);
  }
  EXPECT_GT(files, 20u);
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

TEST(ShowIncludes, TheCheckSeesAForbiddenHeader) {
  // The rule itself, on names a careless include would use.
  for (const char* header : {"GL/gl.h", "GLFW/glfw3.h", "AL/al.h", "EGL/egl.h", "gl_extloader.h", "hokuva/render/look.h",
                             "hokuva/render/camera.h", "viewwindow.h", "night_glow.h", "libwave/xaudio2.h"})
    EXPECT_TRUE(forbidden(header)) << header;
  for (const char* header : {"hokuva/show/firework.h", "libgr/types.h", "libutils/error.h", "vector", "cmath"})
    EXPECT_FALSE(forbidden(header)) << header;
}

}  // namespace

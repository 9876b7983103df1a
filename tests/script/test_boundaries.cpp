// The script library stays on the show model's side: no GL, no window, no
// look, and toml++ only behind its sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

std::vector<std::filesystem::path> script_sources() {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(
           std::filesystem::path(HOKUVA_SOURCE_DIR) / "script"))
    if (e.is_regular_file() && (e.path().extension() == ".h" || e.path().extension() == ".cpp"))
      files.push_back(e.path());
  return files;
}

TEST(ScriptLibrary, IncludesOnlyShowModelHeaders) {
  const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  const std::regex forbidden(
      R"((^|/)(GL|GLFW|AL|EGL)/|glloader|glreport|draw\.h|look\.h|night_|classic_look|camera\.h|texture\.h|pgmshdr|imgui)");
  const auto files = script_sources();
  ASSERT_GE(files.size(), 10u);
  for (const auto& file : files) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string header = m[1];
      EXPECT_FALSE(std::regex_search(header, forbidden)) << file << ": " << header;
      // toml++ stays out of the public headers.
      if (file.string().find("/include/") != std::string::npos) {
        EXPECT_EQ(header.find("toml++"), std::string::npos) << file;
      }
    }
  }
}

}  // namespace

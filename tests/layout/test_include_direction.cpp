// Every library includes only what the table of docs/conventions.md lets it:
// the libraries in its row's last column (and theirs, and so on) and the
// system headers named there. GL, GLFW and OpenAL headers stay in the rows
// that name them. The table is read from the document itself, so that the
// written rule and the code cannot drift apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support/include_lines.h"

namespace {

namespace fs = std::filesystem;

const fs::path s_root = HOKUVA_SOURCE_DIR;

std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The backticked words of a table cell.
std::vector<std::string> quoted(const std::string& cell) {
  static const std::regex word("`([^`]+)`");
  std::vector<std::string> words;
  for (std::sregex_iterator i(cell.begin(), cell.end(), word), end; i != end; ++i) words.push_back((*i)[1]);
  return words;
}

std::vector<std::string> cells_of(const std::string& row) {
  std::vector<std::string> cells;
  std::string cell;
  for (std::size_t i = 1; i < row.size(); ++i) {
    if (row[i] == '|') {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell += row[i];
    }
  }
  return cells;
}

// A library row of the table: its folder ("show/") and what it may include.
struct row_t {
  std::string folder;
  std::set<std::string> includes;
};

// The rows of the "Where a file goes" table whose folder is one library
// folder (with include/ or src/).
std::vector<row_t> library_rows() {
  std::istringstream doc(read_text(s_root / "docs/conventions.md"));
  std::vector<row_t> rows;
  for (std::string line; std::getline(doc, line);) {
    if (line.rfind("| ", 0) != 0) continue;
    const std::vector<std::string> cells = cells_of(line);
    if (cells.size() != 4) continue;
    const std::vector<std::string> folder = quoted(cells[1]);
    if (folder.size() != 1 || !(fs::is_directory(s_root / folder[0] / "include") ||
                                fs::is_directory(s_root / folder[0] / "src")))
      continue;
    row_t row{folder[0], {}};
    for (const std::string& w : quoted(cells[3])) row.includes.insert(w);
    rows.push_back(row);
  }
  return rows;
}

// The library row a file belongs to: the longest folder that holds it.
const row_t* row_of(const std::vector<row_t>& rows, const std::string& relative) {
  const row_t* best = nullptr;
  for (const row_t& r : rows)
    if (relative.rfind(r.folder, 0) == 0 && (!best || r.folder.size() > best->folder.size())) best = &r;
  return best;
}

// What a header names: "GL", "GLFW", "OpenAL", the folder of one of our
// libraries whose include/ holds it, or "" (the standard library, other
// system libraries, a file of the same folder).
std::string owner_of(const std::vector<row_t>& rows, const std::string& header) {
  static const std::regex gl(R"(^(GL|GLES\d*|EGL|KHR)/|^gl_extloader|^gl_resolver)");
  static const std::regex glfw(R"(^GLFW/)");
  static const std::regex openal(R"(^(AL|alc?)/)");
  if (std::regex_search(header, glfw)) return "GLFW";
  if (std::regex_search(header, openal)) return "OpenAL";
  if (std::regex_search(header, gl)) return header.rfind("gl_", 0) == 0 ? "glloader/" : "GL";
  const row_t* owner = nullptr;
  for (const row_t& r : rows)
    if (fs::is_regular_file(s_root / r.folder / "include" / header) &&
        (!owner || r.folder.size() > owner->folder.size()))
      owner = &r;
  return owner ? owner->folder : "";
}

using test_support::includes_of;

// What a row may include: its own folder, its column, and what those may.
std::set<std::string> allowed(const std::vector<row_t>& rows, const row_t& row) {
  std::set<std::string> result{row.folder};
  std::vector<std::string> queue(row.includes.begin(), row.includes.end());
  while (!queue.empty()) {
    const std::string name = queue.back();
    queue.pop_back();
    if (!result.insert(name).second) continue;
    for (const row_t& r : rows)
      if (r.folder == name) queue.insert(queue.end(), r.includes.begin(), r.includes.end());
  }
  return result;
}

std::vector<std::string> faults_of(const std::vector<row_t>& rows) {
  std::vector<std::string> faults;
  for (const row_t& row : rows) {
    const std::set<std::string> may = allowed(rows, row);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(s_root / row.folder)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      const std::string relative = fs::relative(e.path(), s_root).string();
      if (row_of(rows, relative) != &row) continue;
      for (const std::string& header : includes_of(e.path())) {
        const std::string owner = owner_of(rows, header);
        if (!owner.empty() && !may.count(owner)) faults.push_back(relative + " includes " + header + " (" + owner + ")");
      }
    }
  }
  return faults;
}

TEST(IncludeDirection, TheTableNamesEveryLibraryFolder) {
  const std::vector<row_t> rows = library_rows();
  std::set<std::string> folders;
  for (const row_t& r : rows) folders.insert(r.folder);
  for (const char* folder : {"utility/", "geometry/", "glloader/", "audio/", "media/", "music/", "framework/", "show/",
                             "show/reference/", "script/", "crew/", "render/", "viewer/"})
    EXPECT_TRUE(folders.count(folder)) << folder;
  // Every top folder built as a library has its row.
  for (const fs::directory_entry& e : fs::directory_iterator(s_root)) {
    if (!e.is_directory() || !fs::is_regular_file(e.path() / "CMakeLists.txt")) continue;
    if (!fs::is_directory(e.path() / "src")) continue;
    EXPECT_TRUE(folders.count(e.path().filename().string() + "/")) << e.path();
  }
}

TEST(IncludeDirection, EveryIncludeGoesWhereTheTableLetsIt) {
  const std::vector<row_t> rows = library_rows();
  ASSERT_GE(rows.size(), 13u);
  for (const std::string& f : faults_of(rows)) ADD_FAILURE() << f;
}

// The check itself, on a table where the show may include only the geometry.
TEST(IncludeDirection, TheCheckSeesAnIncludeAgainstTheTable) {
  const std::vector<row_t> rows = {{"show/", {"geometry/"}}, {"geometry/", {"utility/"}}, {"render/", {"show/", "GL"}}};
  const row_t& show = rows[0];
  const std::set<std::string> may = allowed(rows, show);
  EXPECT_TRUE(may.count("utility/"));  // through the geometry
  EXPECT_FALSE(may.count("render/"));
  EXPECT_FALSE(may.count("GL"));
  EXPECT_EQ(owner_of(rows, "GL/gl.h"), "GL");
  EXPECT_EQ(owner_of(rows, "GLFW/glfw3.h"), "GLFW");
  EXPECT_EQ(owner_of(rows, "AL/al.h"), "OpenAL");
  EXPECT_EQ(owner_of(rows, "hokuva/render/look.h"), "render/");
  EXPECT_EQ(owner_of(rows, "hokuva/show/firework.h"), "show/");
  EXPECT_EQ(owner_of(rows, "vector"), "");
}

// The README's layout table has a row for every folder a reader will open.
TEST(LayoutTable, TheReadmeNamesEveryTopFolder) {
  const std::string readme = read_text(s_root / "README.md");
  const std::size_t table = readme.find("| Folder | What is there |");
  ASSERT_NE(table, std::string::npos);
  const std::string rows = readme.substr(table, readme.find("\n\n", table) - table);
  for (const fs::directory_entry& e : fs::directory_iterator(s_root)) {
    const std::string name = e.path().filename().string();
    if (!e.is_directory() || !fs::is_regular_file(e.path() / "CMakeLists.txt")) continue;
    EXPECT_NE(rows.find("| `" + name + "/` |"), std::string::npos) << name;
  }
  for (const char* folder : {"data/", "docs/", "examples/", "cmake/"})
    EXPECT_NE(rows.find(std::string("| `") + folder + "` |"), std::string::npos) << folder;
}

}  // namespace

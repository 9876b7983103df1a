/*
 * Adds cue text to the end of a script file and takes such text out again. Both edits read the
 * file whole, change it in memory and write it back through a rename, returning false after a
 * reported failure. The caller has to keep the string append_to_file hands back, because
 * remove_from_file finds its text by exact match.
 */
#include "hokuva/script_edit.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "libutils/error.h"

namespace hokuva {
namespace {

bool read_whole(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

// Written beside and renamed over, so a reader sees the old file or the new one whole.
bool replace_whole(const std::string& path, const std::string& text) {
  const std::string part = path + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      libutils::report_line(part + ": cannot write");
      std::error_code ignored;
      std::filesystem::remove(part, ignored);
      return false;
    }
  }
  // The stream is closed by the end of the block above, before the rename.
  std::error_code error;
  std::filesystem::rename(part, path, error);
  if (error) {
    libutils::report_line(path + ": cannot replace: " + error.message());
    // Reuses `error`, so the message has to be built before this.
    std::filesystem::remove(part, error);
    return false;
  }
  return true;
}

// A TOML basic string.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

}  // namespace

std::string cue_table_text(const recorded_cue_t& cue) {
  std::string text = "\n[[cue]]\nat = " + quoted(cue.at) + "\neffect = " + quoted(cue.effect) + "\n";
  if (cue.caliber > 0.0f) {
    char number[32];
    std::snprintf(number, sizeof number, "%g", static_cast<double>(cue.caliber));
    text += "caliber = " + std::string(number) + "\n";
  }
  return text + "position = " + quoted(cue.position) + "\n";
}

bool append_to_file(const std::string& path, const std::string& text, std::string& appended) {
  std::string whole;
  if (!read_whole(path, whole)) {
    libutils::report_line(path + ": cannot read");
    return false;
  }
  // `appended` includes the line break that ends an unfinished last line, so taking it out
  // restores the old bytes.
  appended = (!whole.empty() && whole.back() != '\n' ? "\n" : "") + text;
  return replace_whole(path, whole + appended);
}

bool remove_from_file(const std::string& path, const std::string& text) {
  std::string whole;
  if (!read_whole(path, whole)) {
    libutils::report_line(path + ": cannot read");
    return false;
  }
  // The last match goes, so of two equal cues the later one. Empty text would match at the end of
  // every file, so it counts as not found.
  const std::size_t at = text.empty() ? std::string::npos : whole.rfind(text);
  if (at == std::string::npos) {
    libutils::report_line(path + ": the recorded text is no longer there to take out");
    return false;
  }
  whole.erase(at, text.size());
  return replace_whole(path, whole);
}

}  // namespace hokuva

/*
 * Turns a recorded cue into TOML text, adds text to a script file and takes it out again. Both
 * edits read the whole file into a string, change the string and write the whole result back, so a
 * failed read changes nothing on disk. append_to_file hands back in `appended` the exact bytes it
 * added, and the same bytes given to remove_from_file as `text` undo the edit. A failed read or
 * write is reported as a line, copied to `why` when that is not null, and returned as false.
 */
#include "hokuva/script/script_edit.h"

#include <cstdio>

#include "libutils/error.h"
#include "libutils/output_file.h"
#include "libutils/regular_file.h"

namespace hokuva {
namespace {

bool read_whole(const std::string& path, std::string& text, std::string& reason) {
  return libutils::read_regular_file(path, libutils::show_script_file, text, reason);
}

// Written beside and renamed over, so a reader sees the old file or the new
// one whole; a read-only file is left alone.
bool replace_whole(const std::string& path, const std::string& text, std::string* why) {
  std::string reason;
  if (libutils::write_output_file(path, text, reason)) return true;
  libutils::report_line(path + ": cannot be written: " + reason);
  if (why) *why = reason;
  return false;
}

// A TOML basic string: quotes, backslashes and every control character
// escaped, so that any name keeps the script valid.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    // Plain char may be signed, and then the bytes of a UTF-8 letter would be negative and fall
    // under the 0x20 test below.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (u < 0x20 || u == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + '"';
}

}  // namespace

std::string cue_table_text(const recorded_cue_t& cue) {
  std::string text = "\n[[cue]]\nat = " + quoted(cue.at) + "\neffect = " + quoted(cue.effect) + "\n";
  // A caliber of zero or less leaves the line out, so the cue then states no caliber.
  if (cue.caliber > 0.0f) {
    char number[32];
    std::snprintf(number, sizeof number, "%g", static_cast<double>(cue.caliber));
    text += "caliber = " + std::string(number) + "\n";
  }
  return text + "position = " + quoted(cue.position) + "\n";
}

bool append_to_file(const std::string& path, const std::string& text, std::string& appended, std::string* why) {
  std::string whole, reason;
  if (!read_whole(path, whole, reason)) {
    libutils::report_line(path + ": cannot read: " + reason);
    if (why) *why = reason;
    return false;
  }
  // Without the added newline, text would run on from an unfinished last line. The newline is part
  // of `appended`, so taking that out restores the file as it was.
  appended = (!whole.empty() && whole.back() != '\n' ? "\n" : "") + text;
  return replace_whole(path, whole + appended, why);
}

bool remove_from_file(const std::string& path, const std::string& text, std::string* why) {
  std::string whole, reason;
  if (!read_whole(path, whole, reason)) {
    libutils::report_line(path + ": cannot read: " + reason);
    if (why) *why = reason;
    return false;
  }
  // The last match is taken, so of two equal cues the later one goes. rfind would find an empty
  // text at the end of the file, hence the separate case.
  const std::size_t at = text.empty() ? std::string::npos : whole.rfind(text);
  if (at == std::string::npos) {
    libutils::report_line(path + ": the recorded text is no longer there to take out");
    return false;
  }
  whole.erase(at, text.size());
  return replace_whole(path, whole, why);
}

}  // namespace hokuva

#pragma once
// Edits a program makes to files a person also edits (a show script, a
// .beats file): text appended at the end and taken out again, never the
// whole file formatted anew, so comments and layout stay as they were.
#include <string>

namespace hokuva {

// A cue recorded while a show plays.
struct recorded_cue_t {
  std::string at;        // a time expression: "1:02.500", "bar 9.2"
  std::string effect;
  float caliber = 0.0f;  // mm; 0 leaves the effect's own
  std::string position;
};

// A [[cue]] table, from its blank line before to its closing newline.
std::string cue_table_text(const recorded_cue_t& cue);

// Appends text to the file (after a newline of its own when the file does
// not end with one), through a file beside it renamed over it (a link is
// written at the file it points to, which keeps its mode and owner; a
// read-only file is refused). The text actually appended is left in
// `appended`. False after one line on the standard error stream, with the
// short reason in *why when given ("is read-only").
bool append_to_file(const std::string& path, const std::string& text, std::string& appended,
                    std::string* why = nullptr);

// Takes the last occurrence of text out of the file the same way; false
// (after one line) when the file no longer holds it.
bool remove_from_file(const std::string& path, const std::string& text, std::string* why = nullptr);

}  // namespace hokuva

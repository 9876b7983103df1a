// Every firing format read back by a strict reader of its documented layout,
// written here from the layout and not from the writers: each row's time is
// the compiled launch within the format's resolution, and what is fired
// (part number, colours, note) is in the row.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <stdlib.h>

#include "hokuva/crew/firing_plan.h"
#include "hokuva/crew/firing_script.h"
#include "hokuva/script/script.h"
#include "hokuva/crew/script_plan.h"
#include "sample_plan.h"
#include "test_support/run_program.h"

namespace {

using namespace hokuva;
namespace fs = std::filesystem;

// Music starts 2.5 s into the show, 10 s of lead-in, written to 1/10 s.
const char* k_script = R"([show]
title = "Formats"
music = "song.flac"
music_start = 2.5
timecode = { fps = 25, lead_in = 10 }
firing = { resolution = 0.1 }

[site]
audience = [[-200, -150], [200, -150]]
[[site.position]]
name = "B1"
at = [-60, 0]
modules = [4, 5]
pins = 2
[[site.position]]
name = "F1"
at = [0, -40]

[[cue]]
at = 8
product = "PN-75"
position = "B1"
note = "rack A; left, \"front\""

[[cue]]
at = 10.53
effect = "chrysanthemum"
caliber = 100
colour = ["gold", "#00ff00"]
position = ["B1", "F1"]
count = 3
step = 0.25
note = "chase"

[[cue]]
at = 14
product = "CM-3"
position = "F1"
count = 2
step = 0.5
)";

// PN-75 has a comma in its quoted description, so the writers must quote or otherwise carry it,
// and its prefire is left empty. CM-3 gives its own prefire. The two hazard classes differ, which
// the firelinx test needs for its two groups.
const char* k_products =
    "part_number,maker,name,description,caliber,colours,duration,prefire,shots,net_explosive,hazard,price\r\n"
    "PN-75,Lantern,Red Crown Peony,\"red to white, crackling\",75,red white,3,,1,120,1.3G,14\r\n"
    "CM-3,Lantern,Blue Comet,one comet,30,blue,2,0.2,1,15,1.4G,2.5\r\n";

// What each row must show, from the compiled script.
struct shot_t {
  // fixture() fills these by position in one braced list, so the order here must match the order
  // there. Most neighbours share a type, and a swap would compile without a word.
  double m_launch = 0, m_effect = 0;
  std::string m_position, m_part, m_description, m_note, m_hazard;
  std::vector<std::string> m_colours;
  int m_module = 0, m_pin = 0, m_line = 0;
};

struct fixture_t {
  fs::path m_dir, m_script;
  std::vector<shot_t> m_shots;  // in ignition order
};

// Built once, at the first call, and shared by the tests that compare files with it. The expected
// values come from the compiled script and the firing plan, never from a written file. A failed
// check in here is reported in whichever test calls first.
const fixture_t& fixture() {
  static const fixture_t made = [] {
    fixture_t f;
    f.m_dir = crew_test::scratch_dir("formats");
    // No user's product list: only the one beside the script (the commands run inherit this).
    setenv("XDG_DATA_HOME", (f.m_dir / "no-user-data").c_str(), 1);
    f.m_script = f.m_dir / "formats.show.toml";
    std::ofstream(f.m_script, std::ios::binary) << k_script;
    // The products list must be beside the script before the compile below, which takes part
    // numbers, descriptions and hazard classes from it. song.flac is only named in the script and
    // is not made here; the commands must still exit 0.
    std::ofstream(f.m_dir / "products.csv", std::ios::binary) << k_products;
    compiled_script_t script;
    EXPECT_TRUE(compile_script_file(f.m_script.string(), script));
    std::vector<firing_event_t> events;
    std::vector<firing_error_t> errors;
    EXPECT_EQ(plan_firing(plan_from_script(script), events, errors), 0);
    // An event holds the index of its cue, plus the module and pin the plan gave it. Times and
    // product data come from the cue, and at() throws if the index is out of range.
    for (const firing_event_t& e : events) {
      const script_cue_t& cue = script.cues.at(e.m_cue);
      f.m_shots.push_back({cue.launch_time, cue.effect_time, cue.position, cue.product.part_number,
                           cue.product.description, cue.note,
                           cue.product.hazard, cue.colours, e.m_module, e.m_pin, static_cast<int>(cue.line)});
    }
    return f;
  }();
  return made;
}

// The file the command line writes for a format.
std::string written(const std::string& format, const std::vector<std::string>& more = {}) {
  // Goes through the command line, so option parsing and the writing of the file are tested along
  // with the layout. The extra options come last; the drop-frame test uses them to replace the
  // script's 25 frames a second.
  const auto dir = crew_test::scratch_dir("formats_" + format);
  const auto out = dir / "firing.csv";
  std::vector<std::string> args{"firing", fixture().m_script.string(), "--format", format, "-o", out.string()};
  args.insert(args.end(), more.begin(), more.end());
  const auto run = test_support::run_program(std::string(HOKUVA_BIN_DIR) + "/hokuva-show", args, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  return test_support::read_file(out);
}

// Lines that each end in CRLF, none other.
std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // "a\r\nb\r\n" gives "a" and "b" with no empty line after them, since start then equals the
  // size. Empty text gives no lines, which the callers' checks of the line count catch.
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    // The unfinished rest is reported but not returned, so the caller's line count will usually be
    // short as well.
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CRLF: " << text.substr(start);
      break;
    }
    const std::string line = text.substr(start, end - start);
    // "a\nb\r\n" comes back as the single line "a\nb" and fails here.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a bare line end in: " << line;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

// One record of RFC 4180 with the given separator: quoted fields with "" for
// a quote; anything else (a quote inside an unquoted field, text after a
// closing quote) fails the test.
std::vector<std::string> strict_fields(const std::string& line, char separator) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (true) {
    std::string field;
    // Only a quote as the first character opens a quoted field. With a comma as separator, "x,
    // ""y""" in its outer quotes reads as x, "y" and is one field.
    if (i < line.size() && line[i] == '"') {
      ++i;
      while (true) {
        if (i >= line.size()) {
          ADD_FAILURE() << "an unclosed quote in: " << line;
          return fields;
        }
        // Two quotes in a row stand for one and the field goes on; a single one closes it. The
        // doubled pair must be tested first, or every escaped quote would end the field early.
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += line[i++];
      }
      // After the closing quote i is at a separator or at the end of the line, which are the two
      // places the code below can go on from.
      EXPECT_TRUE(i == line.size() || line[i] == separator) << "text after a closing quote in: " << line;
    } else {
      while (i < line.size() && line[i] != separator) {
        EXPECT_NE(line[i], '"') << "a quote in an unquoted field of: " << line;
        field += line[i++];
      }
    }
    fields.push_back(field);
    // A separator at the end of the line leaves i equal to the size only after the step below, so
    // one more empty field is added: "a," gives "a" and "". An empty line gives one empty field.
    if (i >= line.size()) return fields;
    ++i;
  }
}

// Control characters fail too, among them CR and LF. Callers therefore take out the CRLF pairs
// first, and a lone CR or LF still fails.
bool is_ascii(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c >= 0x7f) return false;
  return true;
}

// Seconds written with exactly `decimals` decimals.
double seconds_of(const std::string& text, int decimals) {
  // With one decimal "3.0" passes, while "3" and "3.00" fail. The point is required, so decimals
  // must be at least 1.
  const std::regex pattern("-?[0-9]+\\.[0-9]{" + std::to_string(decimals) + "}");
  EXPECT_TRUE(std::regex_match(text, pattern)) << "'" << text << "' is not seconds to " << decimals << " decimals";
  return std::strtod(text.c_str(), nullptr);
}

// Rounding to the nearest step is off by half a step at most; the 1e-9 absorbs floating-point
// error. At 0.1, a time of 10.58 may be written 10.6 but not 10.5, so cutting digits off instead
// of rounding is caught.
void expect_within(double written, double exact, double resolution, const std::string& what) {
  EXPECT_LE(std::fabs(written - exact), resolution / 2 + 1e-9) << what << ": " << written << " for " << exact;
}

// Looks for each piece anywhere in the text, in no set order, and passes over pieces the shot does
// not have. The fixture must therefore have shots with each of them, or these checks would test
// nothing.
void expect_identity(const std::string& text, const shot_t& shot, const std::string& what) {
  if (!shot.m_part.empty()) EXPECT_NE(text.find(shot.m_part), std::string::npos) << what << ": part number";
  if (!shot.m_description.empty())
    EXPECT_NE(text.find(shot.m_description), std::string::npos) << what << ": description";
  for (const std::string& colour : shot.m_colours) EXPECT_NE(text.find(colour), std::string::npos) << what << ": " << colour;
  // Six characters of the first note are "rack A", which stops before its semicolon, comma and
  // quotes. "chase" is shorter, so substr returns all of it.
  if (!shot.m_note.empty()) {
    // Systems without quoting write a note as far as their layout allows.
    EXPECT_NE(text.find(shot.m_note.substr(0, 6)), std::string::npos) << what << ": note";
  }
}

// Must equal the resolution in k_script's firing table. The readers also expect the one decimal
// that follows from it.
const double k_resolution = 0.1;

// Guards the other tests, whose checks skip empty fields. The six shots are one of PN-75, three of
// the chrysanthemum chase and two of CM-3; the first and the chase carry notes, 1 + 3 = 4, and the
// products make up the 3 part numbers.
TEST(firing_formats, the_fixture_has_products_colours_and_notes) {
  ASSERT_EQ(fixture().m_shots.size(), 6u);
  int parts = 0, colours = 0, notes = 0;
  for (const shot_t& s : fixture().m_shots) {
    parts += !s.m_part.empty();
    colours += !s.m_colours.empty();
    notes += !s.m_note.empty();
  }
  EXPECT_EQ(parts, 3);
  EXPECT_EQ(colours, 6);
  EXPECT_EQ(notes, 4);
}

TEST(firing_formats, generic_is_utf8_csv_with_the_documented_columns) {
  const std::vector<std::string> lines = crlf_lines(written("generic"));
  const std::vector<std::string> columns{
      "FIRING_HEADER_ROW", "EVENT",    "IGNITION_S", "IGNITION_TC", "EFFECT_S", "EFFECT_TC",       "PREFIRE_S", "POSITION",
      "MODULE",            "PIN",      "EFFECT",     "CALIBRE_MM",  "CALIBRE_IN", "QUANTITY",      "ANGLE",     "AZIMUTH",
      "SCRIPT_LINE",       "PART_NUMBER", "PRODUCT", "DESCRIPTION", "COLOURS",  "HAZARD", "NET_EXPLOSIVE_G", "NOTE"};
  // One header row, then one row a shot in ignition order, so shot i is at line i + 1. An ASSERT,
  // because the loop below indexes lines by shot.
  ASSERT_EQ(lines.size(), fixture().m_shots.size() + 1);
  ASSERT_EQ(strict_fields(lines[0], ','), columns);
  const std::regex timecode("([0-9]{2}):([0-9]{2}):([0-9]{2}):([0-9]{2})");
  for (size_t i = 0; i < fixture().m_shots.size(); ++i) {
    const shot_t& shot = fixture().m_shots[i];
    const std::vector<std::string> f = strict_fields(lines[i + 1], ',');
    ASSERT_EQ(f.size(), columns.size()) << lines[i + 1];
    std::map<std::string, std::string> row;
    for (size_t c = 0; c < columns.size(); ++c) row[columns[c]] = f[c];
    EXPECT_EQ(row["FIRING_HEADER_ROW"], "FIRING_DATA_ROW");
    EXPECT_EQ(row["EVENT"], std::to_string(i + 1));
    expect_within(seconds_of(row["IGNITION_S"], 1), shot.m_launch, k_resolution, "ignition");
    expect_within(seconds_of(row["EFFECT_S"], 1), shot.m_effect, k_resolution, "effect");
    // The prefire must be the difference of the two times as written, so that the row agrees with
    // itself. Exact times of 8.46 and 10.53 would be written 8.5 and 10.5 with a prefire of 2.0,
    // although the exact difference of 2.07 rounds to 2.1.
    EXPECT_NEAR(seconds_of(row["PREFIRE_S"], 1), seconds_of(row["EFFECT_S"], 1) - seconds_of(row["IGNITION_S"], 1), 1e-9);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(row["IGNITION_TC"], m, timecode)) << row["IGNITION_TC"];
    // 00:00:18:05 is 18 + 5/25 = 18.2 s, which is show time 8.2 once the lead-in of 10 s is taken
    // off. The label may be off by half a frame, 0.02 s, which is tighter than the 0.05 s allowed
    // for the seconds column; a label made from the rounded seconds could miss it.
    const double tc = std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]) + std::stoi(m[4]) / 25.0;
    expect_within(tc - 10, shot.m_launch, 1 / 25.0, "timecode after the lead-in");
    EXPECT_EQ(row["POSITION"], shot.m_position);
    EXPECT_EQ(row["MODULE"], std::to_string(shot.m_module));
    EXPECT_EQ(row["PIN"], std::to_string(shot.m_pin));
    EXPECT_EQ(row["SCRIPT_LINE"], std::to_string(shot.m_line));
    EXPECT_EQ(row["PART_NUMBER"], shot.m_part);
    EXPECT_EQ(row["NOTE"], shot.m_note);
    EXPECT_EQ(row["HAZARD"], shot.m_hazard);
    // Colours share one column, separated by single spaces: red and white become "red white".
    std::string colours;
    for (const std::string& c : shot.m_colours) colours += (colours.empty() ? "" : " ") + c;
    EXPECT_EQ(row["COLOURS"], colours);
    // shot_t keeps neither the product's name nor its net explosive, so this row is compared with
    // the values in k_products.
    if (shot.m_part == "PN-75") {
      EXPECT_EQ(row["PRODUCT"], "Red Crown Peony");
      EXPECT_EQ(row["DESCRIPTION"], "red to white, crackling");
      EXPECT_EQ(row["NET_EXPLOSIVE_G"], "120");
    }
  }
}

TEST(firing_formats, generic_drop_frame_labels_use_a_semicolon_and_follow_the_clock) {
  const std::vector<std::string> lines = crlf_lines(written("generic", {"--fps", "29.97"}));
  ASSERT_EQ(lines.size(), fixture().m_shots.size() + 1);
  const std::regex drop_label("([0-9]{2}):([0-9]{2}):([0-9]{2});([0-9]{2})");
  for (size_t i = 0; i < fixture().m_shots.size(); ++i) {
    const std::vector<std::string> f = strict_fields(lines[i + 1], ',');
    std::smatch m;
    // Column 3 is IGNITION_TC. The semicolon before the frames marks a drop-frame label, so a
    // label with a colon there does not match.
    ASSERT_TRUE(std::regex_match(f.at(3), m, drop_label)) << f.at(3);
    // Drop frame: labels 0 and 1 skipped at each minute but every tenth.
    const long minutes = std::stol(m[1]) * 60 + std::stol(m[2]);
    // Turns the label back into a count of real frames by taking off the skipped labels.
    // 00:10:00;00 gives 600 * 30 - 2 * (10 - 1) = 17982 frames, and at 1001/30000 s each that is
    // 599.9994 s, so the label stays with the clock.
    const long frame = (minutes * 60 + std::stol(m[3])) * 30 + std::stol(m[4]) - 2 * (minutes - minutes / 10);
    expect_within(frame * 1001.0 / 30000.0 - 10, fixture().m_shots[i].m_launch, 1001.0 / 30000.0, "drop-frame label");
  }
}

TEST(firing_formats, cobra_counts_from_the_start_of_the_music_file_it_names) {
  const std::string text = written("cobra");
  // Only whole CRLF pairs are removed before the test, so a stray CR or LF inside a row is caught
  // as well.
  ASSERT_TRUE(is_ascii(std::regex_replace(text, std::regex("\r\n"), ""))) << "Cobra reads ASCII";
  const std::vector<std::string> lines = crlf_lines(text);
  ASSERT_EQ(lines.size(), fixture().m_shots.size() + 1);
  const std::vector<std::string> header = strict_fields(lines[0], ',');
  ASSERT_EQ(header.size(), 6u);
  EXPECT_EQ(header[4], "song.flac") << "the audio box's file";
  EXPECT_EQ(header[5], "Formats");
  // 1/10 s: one decimal.
  const std::regex time("([0-9]{2}):([0-9]{2}):([0-9]{2})\\.([0-9])s");
  for (size_t i = 0; i < fixture().m_shots.size(); ++i) {
    const shot_t& shot = fixture().m_shots[i];
    const std::vector<std::string> f = strict_fields(lines[i + 1], ',');
    ASSERT_EQ(f.size(), 4u) << lines[i + 1];
    std::smatch m;
    ASSERT_TRUE(std::regex_match(f[0], m, time)) << f[0];
    // 00:00:05.5s reads as 5.5 s; the single digit after the point counts tenths.
    const double t = std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]) + std::stoi(m[4]) / 10.0;
    // The music plays from show time 2.5: the cue at launch L is L - 2.5 into the file.
    expect_within(t, shot.m_launch - 2.5, k_resolution, "time into the music file");
    // A module's number is its channel only while pins stay at 18 or below, as they do with the
    // few shots here. From pin 19 on, the channel would be a later one.
    EXPECT_EQ(f[1], "channel " + std::to_string(shot.m_module));
    EXPECT_EQ(f[2], "cue " + std::to_string(shot.m_pin));
    expect_identity(f[3], shot, "cobra row " + std::to_string(i + 1));
  }
}

TEST(firing_formats, firebywire_has_a_pair_of_columns_per_position_and_one_row_per_moment) {
  const std::string text = written("firebywire");
  ASSERT_TRUE(is_ascii(std::regex_replace(text, std::regex("\r\n"), "")));
  const std::vector<std::string> lines = crlf_lines(text);
  ASSERT_FALSE(lines.empty());
  const std::vector<std::string> header{"Row", "Effect Time", "Event Time", "B1 Effect", "B1 Channel", "F1 Effect",
                                        "F1 Channel"};
  ASSERT_EQ(strict_fields(lines[0], ','), header);
  // B1's modules 4 and 5 have two pins each: channels 1 2 | 3 4. F1's one module starts at 1.
  const auto channel = [](const shot_t& s) { return s.m_position == "B1" ? (s.m_module - 4) * 2 + s.m_pin : s.m_pin; };
  // Marks the shots already matched to a cell. Each filled cell must claim one unclaimed shot, and
  // at the end no shot may be left over, so neither a missing nor a repeated shot gets through.
  std::vector<bool> seen(fixture().m_shots.size(), false);
  double last = -1e9;
  for (size_t r = 1; r < lines.size(); ++r) {
    const std::vector<std::string> f = strict_fields(lines[r], ',');
    ASSERT_EQ(f.size(), header.size()) << lines[r];
    EXPECT_EQ(f[0], std::to_string(r));
    const double effect = seconds_of(f[1], 1), event = seconds_of(f[2], 1);
    // Equal times are allowed, but a row must not go back in time.
    EXPECT_GE(event, last) << "sorted by ignition";
    last = event;
    int filled = 0;
    for (size_t p = 0; p < 2; ++p) {
      // The pairs begin after the three leading columns: B1 is in columns 3 and 4, F1 in 5 and 6.
      const std::string& what = f[3 + 2 * p];
      const std::string& pin = f[4 + 2 * p];
      // An effect without a channel, or a channel without an effect, is an error. Both empty means
      // the position fires nothing at that moment.
      EXPECT_EQ(what.empty(), pin.empty()) << lines[r];
      if (what.empty()) continue;
      ++filled;
      const std::string position = p == 0 ? "B1" : "F1";
      bool found = false;
      for (size_t i = 0; i < fixture().m_shots.size() && !found; ++i) {
        const shot_t& s = fixture().m_shots[i];
        // Shots are found by position and channel and not by row number, because one row can hold
        // a shot of each position. The times are compared only after the match, so a wrong time is
        // reported as such.
        if (seen[i] || s.m_position != position || std::to_string(channel(s)) != pin) continue;
        found = seen[i] = true;
        expect_within(event, s.m_launch, k_resolution, "event time");
        expect_within(effect, s.m_effect, k_resolution, "effect time");
        expect_identity(what, s, "firebywire row " + std::to_string(r));
      }
      EXPECT_TRUE(found) << "no shot for " << lines[r];
    }
    EXPECT_GE(filled, 1) << lines[r];
  }
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i]) << "shot " << i << " has no row";
}

TEST(firing_formats, firelinx_is_tab_separated_with_its_header_lines_and_hazard_bits) {
  const std::vector<std::string> lines = crlf_lines(written("firelinx"));
  // Three lines come before the shots: the version, the hazard groups and the column names. Shot i
  // is therefore at line i + 3.
  ASSERT_EQ(lines.size(), fixture().m_shots.size() + 3);
  // Splits at each tab without any quoting, so a quote is an ordinary character here. The part
  // after the last tab is added after the loop, and it may be empty.
  const auto split = [](const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      out.push_back(line.substr(start, tab - start));
    out.push_back(line.substr(start));
    return out;
  };
  EXPECT_EQ(split(lines[0]), (std::vector<std::string>{"#Version", "1"}));
  const std::vector<std::string> groups = split(lines[1]);
  ASSERT_EQ(groups.at(0), "#HazardGroups");
  std::map<std::string, std::string> bit_class;
  // Each entry after the tag reads bit=class. The map goes from the bit, kept as text, to the
  // class, so the rows below can be looked up by what they hold.
  for (size_t i = 1; i < groups.size(); ++i) {
    const size_t eq = groups[i].find('=');
    ASSERT_NE(eq, std::string::npos) << groups[i];
    const long bit = std::stol(groups[i].substr(0, eq));
    // A power of two shares no bit with the number below it: 4 & 3 is 0, while 6 & 5 is 4 and
    // fails.
    EXPECT_EQ(bit & (bit - 1), 0) << "one bit per group";
    bit_class[groups[i].substr(0, eq)] = groups[i].substr(eq + 1);
  }
  EXPECT_EQ(bit_class.size(), 2u) << "1.3G and 1.4G";
  const std::vector<std::string> columns{"Time",       "Rail",        "Pin",     "HazardGroup", "Position", "Effect",
                                         "PartNumber", "Description", "Colours", "Note"};
  ASSERT_EQ(split(lines[2]), columns);
  for (size_t i = 0; i < fixture().m_shots.size(); ++i) {
    const shot_t& shot = fixture().m_shots[i];
    const std::vector<std::string> f = split(lines[i + 3]);
    ASSERT_EQ(f.size(), columns.size()) << lines[i + 3];
    expect_within(seconds_of(f[0], 1), shot.m_launch, k_resolution, "ignition");
    EXPECT_EQ(f[1], std::to_string(shot.m_module));
    EXPECT_EQ(f[2], std::to_string(shot.m_pin));
    // A bit that the header does not declare looks up as an empty string, which differs from the
    // shot's class and fails. For a shot without a class the column is not examined.
    EXPECT_EQ(shot.m_hazard.empty() ? "" : bit_class[f[3]], shot.m_hazard);
    EXPECT_EQ(f[4], shot.m_position);
    EXPECT_EQ(f[6], shot.m_part);
    EXPECT_EQ(f[9], shot.m_note);
    // The part number and the note are searched for here as well, so Description and Colours
    // together must repeat them besides the columns of their own.
    expect_identity(f[7] + " " + f[8], shot, "firelinx row " + std::to_string(i + 1));
  }
}

TEST(firing_formats, firepioneer_is_semicolon_csv_after_a_byte_order_mark) {
  const std::string text = written("firepioneer");
  // The three bytes are the UTF-8 byte order mark. They are cut off before parsing, or they would
  // be read as part of the first column's name.
  ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
  const std::vector<std::string> lines = crlf_lines(text.substr(3));
  ASSERT_EQ(lines.size(), fixture().m_shots.size() + 1);
  const std::vector<std::string> columns{"Time",   "Module",         "Pin",           "Segment",       "Priority",
                                         "Position", "Effect", "EffectComment1", "EffectComment2", "EffectComment3"};
  ASSERT_EQ(strict_fields(lines[0], ';'), columns);
  for (size_t i = 0; i < fixture().m_shots.size(); ++i) {
    const shot_t& shot = fixture().m_shots[i];
    const std::vector<std::string> f = strict_fields(lines[i + 1], ';');
    ASSERT_EQ(f.size(), columns.size()) << lines[i + 1];
    expect_within(seconds_of(f[0], 1), shot.m_launch, k_resolution, "ignition");
    EXPECT_EQ(f[1], std::to_string(shot.m_module));
    EXPECT_EQ(f[2], std::to_string(shot.m_pin));
    EXPECT_EQ(f[3], "1");
    // The Priority column carries the hazard class, and is empty for a shot that has none.
    EXPECT_EQ(f[4], shot.m_hazard);
    EXPECT_EQ(f[5], shot.m_position);
    EXPECT_EQ(f[7], shot.m_part);
    EXPECT_EQ(f[9], shot.m_note);
    // The three comment columns are searched as one text, so it does not matter which of them
    // holds the description and the colours.
    expect_identity(f[8] + " " + f[9] + " " + f[7], shot, "firepioneer row " + std::to_string(i + 1));
  }
}

struct rounding_case_t {
  double m_ignition, m_resolution;
  const char* m_generic;  // IGNITION_S
  const char* m_cobra;    // the event's time
};

class written_time : public testing::TestWithParam<rounding_case_t> {};

// Works on a plan made by hand and calls the writers directly, so a case can set any ignition time
// and resolution without a script or the program.
TEST_P(written_time, is_rounded_to_the_resolution_with_its_decimals) {
  crew_plan_t plan;
  plan.m_show.m_resolution_s = GetParam().m_resolution;
  plan.m_positions = {{"B1", {0, 0}, {}, 18, 0, 0}};
  // The effect is set two seconds after the wanted ignition with a prefire of 2, so the ignition
  // falls back on the case's own value.
  plan.m_cues.push_back(crew_test::cue(3, "peony", 100, GetParam().m_ignition + 2, 2, {"B1"}));
  std::vector<firing_event_t> events;
  std::vector<firing_error_t> errors;
  ASSERT_EQ(plan_firing(plan, events, errors), 0);
  const std::vector<std::string> generic = crlf_lines(firing_script_text(firing_format_t::generic, plan, events));
  EXPECT_EQ(strict_fields(generic.at(1), ',').at(2), GetParam().m_generic);
  const std::vector<std::string> cobra = crlf_lines(firing_script_text(firing_format_t::cobra, plan, events));
  EXPECT_EQ(strict_fields(cobra.at(1), ',').at(0), GetParam().m_cobra);
}

// 0.449 and 0.451 lie on either side of a half step. 1.23 at 0.05 is 24.6 steps, rounded to 25,
// which gives 1.25. 3599.96 must be rounded before it is split into hours, minutes and seconds, or
// the carry to 01:00:00.0 would be lost. Cobra's decimals differ from the generic ones at both
// ends: one at a resolution of 1 s, two at 0.001 s.
INSTANTIATE_TEST_SUITE_P(cases, written_time,
                         testing::Values(rounding_case_t{0.444, 0.01, "0.44", "00:00:00.44s"},
                                         rounding_case_t{0.449, 0.1, "0.4", "00:00:00.4s"},
                                         rounding_case_t{0.451, 0.1, "0.5", "00:00:00.5s"},
                                         rounding_case_t{1.23, 0.05, "1.25", "00:00:01.25s"},
                                         rounding_case_t{61.4, 1, "61", "00:01:01.0s"},
                                         rounding_case_t{3.0004, 0.001, "3.000", "00:00:03.00s"},
                                         rounding_case_t{3599.96, 0.1, "3600.0", "01:00:00.0s"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(firing_formats, every_system_a_script_names_is_written) {
  for (const std::string& name : firing_system_names) {
    firing_format_t format;
    EXPECT_TRUE(firing_format_of_name(name, format)) << name;
  }
  // Equal counts catch a system that was added to only one of the two lists.
  EXPECT_EQ(firing_systems().size(), firing_system_names.size());
}

// Firing's messages name the script, the cue's line and column, as check's do.
TEST(firing_formats, a_refused_script_is_named_at_its_cue) {
  const auto dir = crew_test::scratch_dir("formats_refused");
  const auto script = dir / "early.show.toml";
  // The [[cue]] line is the eighth, which is where the 8:1 below comes from. The effect at 7 s
  // comes after the music's start at 6 s, but the shell must be fired earlier than that.
  std::ofstream(script, std::ios::binary)
      << "[show]\nmusic = \"song.flac\"\nmusic_start = 6\n[site]\n[[site.position]]\nname = \"B1\"\nat = [0, 0]\n"
         "[[cue]]\nat = 7\neffect = \"peony\"\ncaliber = 75\nposition = \"B1\"\n";
  const std::string out = (dir / "firing.csv").string();
  const std::string program = std::string(HOKUVA_BIN_DIR) + "/hokuva-show";
  const auto cobra = test_support::run_program(program, {"firing", script.string(), "--format", "cobra", "-o", out}, dir);
  EXPECT_EQ(cobra.status, 1);
  // rfind with position 0 matches only at the very start, so nothing may be printed before the
  // message.
  EXPECT_EQ(cobra.err.rfind(script.string() + ":8:1: ignition at show time", 0), 0u) << cobra.err;
  EXPECT_NE(cobra.err.find("before the music starts"), std::string::npos) << cobra.err;
  // Must come before the generic run, which writes to the same path.
  EXPECT_FALSE(fs::exists(out));
  // The same show started by timecode is written: its times are show time.
  const auto generic =
      test_support::run_program(program, {"firing", script.string(), "--format", "generic", "-o", out}, dir);
  EXPECT_EQ(generic.status, 0) << generic.err;
}

}  // namespace

#pragma once
// Pieces of the CSV files the firing-script writers share.
#include <string>
#include <string_view>
#include <vector>

namespace hokuva {

// A field quoted the way spreadsheets do when it holds the separator, a
// quote or a line end; as it is otherwise.
std::string csv_field(std::string_view text, char separator = ',');
// A cell of free text (a position's or an effect's name) as csv_field, with
// an apostrophe before a first character a spreadsheet would take for the
// start of a formula (=, +, -, @, or a tab or carriage return before one),
// so that opening the file never runs what a name holds.
std::string csv_text_field(std::string_view text, char separator = ',');
// Seconds rounded to 1/100, "-0.00" never written.
std::string hundredths_text(double seconds);
// Characters outside printable ASCII become '?', for systems that read ASCII.
std::string ascii_only(std::string_view text);
// "%g" without a locale's decimal comma.
std::string number_text(double value);

// A time rounded to the nearest multiple of a firing system's resolution.
double rounded_to_resolution(double seconds, double resolution);
// The decimals a resolution needs: 1 for 0.1 s, 2 for 0.01 or 0.05 s (at most 3).
int resolution_decimals(double resolution);
// Seconds rounded to the resolution, with its decimals; "-0.0" never written.
std::string resolution_text(double seconds, double resolution);
// The parts with `separator` between them.
std::string joined(const std::vector<std::string>& parts, std::string_view separator);
// Tabs and line ends made spaces, for files that cannot quote them.
std::string one_line(std::string_view text);

}  // namespace hokuva

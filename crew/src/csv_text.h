#pragma once
// Pieces of the CSV files the firing-script writers share.
#include <string>
#include <string_view>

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

}  // namespace hokuva

// hokuva-show effects [NAME] [--format text|json]: the effect library, each
// effect with its one-line description and the options it takes.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "command.h"
#include "hokuva/script/effect_library.h"

namespace hokuva_show {
namespace {

// Six significant digits at most, without trailing zeros: 2.50 prints as 2.5 and 1234567 as
// 1.23457e+06. The longest such text is well under the 32 bytes. Both output formats use it.
std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The quotes around the text are part of the result. A quote or backslash inside gets a backslash
// in front, so a"b becomes "a\"b".
std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// These words appear in both output formats, so changing one changes the JSON too; note that
// aerial is shown as "shell". The return after the switch covers a value that matches no case.
const char* kind_name(hokuva::effect_kind_t kind) {
  switch (kind) {
    case hokuva::effect_kind_t::aerial: return "shell";
    case hokuva::effect_kind_t::comet: return "comet";
    case hokuva::effect_kind_t::mine: return "mine";
    case hokuva::effect_kind_t::candle: return "candle";
    case hokuva::effect_kind_t::cake: return "cake";
  }
  return "";
}

// The numbers an effect takes: its calibre, its own, then the shared ones.
std::vector<hokuva::effect_param_t> params_of(const hokuva::effect_def_t& e) {
  std::vector<hokuva::effect_param_t> out{e.caliber};
  for (const auto& p : e.extra) out.push_back(p);
  // A cake lists its calibre and own numbers alone; the shared ones are left out.
  if (e.kind == hokuva::effect_kind_t::cake) return out;
  // Taken by value, because fallback is overwritten below and the shared table must keep its own.
  for (auto p : hokuva::shared_params()) {
    const bool aerial_only = p.name == "radius" || p.name == "pistil_scale" || p.name == "split" ||
                             p.name == "breaks" || p.name == "break_interval" || p.name == "lift" ||
                             p.name == "arms";
    if (aerial_only && e.kind != hokuva::effect_kind_t::aerial) continue;
    // The default shown is the one for this effect, not the shared table's.
    p.fallback = hokuva::effect_default(e, p.name);
    out.push_back(p);
  }
  return out;
}

// Without full it stops after the summary line, which is the form used when the whole library is
// listed.
void text(const hokuva::effect_def_t& e, bool full) {
  std::cout << e.name << " (" << kind_name(e.kind) << "): " << e.summary << "\n";
  if (!full) return;
  for (const auto& p : params_of(e))
    std::cout << "  " << p.name << " = " << number(p.fallback) << "  (" << number(p.low) << " to "
              << number(p.high) << (p.unit.empty() ? "" : " " + p.unit) << ")\n";
  std::cout << "  colour = [";
  for (std::size_t i = 0; i < e.colours.size(); ++i) std::cout << (i ? ", " : "") << '"' << e.colours[i] << '"';
  std::cout << "]\n";
  // Trail and pattern come from the first group, so an effect that is not a cake must have at
  // least one. A cake names its shot effect instead, and its groups are not touched.
  if (e.kind != hokuva::effect_kind_t::cake)
    std::cout << "  trail = \"" << hokuva::trail_name(e.groups.front().trail) << "\"\n"
              << "  pattern = \"" << hokuva::pattern_name(e.groups.front().pattern) << "\"\n";
  else
    std::cout << "  shot_effect = \"" << e.shot_effect << "\"\n";
}

// Unlike text(), it writes the numbers and colours even when the whole library is listed.
std::string json(const hokuva::effect_def_t& e) {
  std::ostringstream o;
  o << "{\"name\": " << json_string(e.name) << ", \"kind\": \"" << kind_name(e.kind)
    << "\", \"summary\": " << json_string(e.summary) << ", \"params\": [";
  const auto params = params_of(e);
  for (std::size_t i = 0; i < params.size(); ++i) {
    const auto& p = params[i];
    o << (i ? ", " : "") << "{\"name\": " << json_string(p.name) << ", \"default\": " << number(p.fallback)
      << ", \"low\": " << number(p.low) << ", \"high\": " << number(p.high)
      << ", \"unit\": " << json_string(p.unit) << "}";
  }
  o << "], \"colours\": [";
  for (std::size_t i = 0; i < e.colours.size(); ++i) o << (i ? ", " : "") << json_string(e.colours[i]);
  o << "]}";
  return o.str();
}

}  // namespace

int effects_command(const arguments_t& args) {
  std::string name, format = "text";
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A --format with no value after it fails this test and, starting with "--", the next one too,
    // so it ends as a usage error. So does a second name.
    if (args[i] == "--format" && i + 1 < args.size())
      format = args[++i];
    else if (name.empty() && args[i].rfind("--", 0) != 0)
      name = args[i];
    else
      return usage_error("effects", args[i], "expects [NAME] [--format text|json]");
  }
  if (format != "text" && format != "json")
    return usage_error("effects", format, "the format is text or json");
  // Pointers into the library, not copies, so its entries have to stay in place until the printing
  // is done.
  std::vector<const hokuva::effect_def_t*> list;
  if (!name.empty()) {
    const hokuva::effect_def_t* e = hokuva::find_effect(name);
    if (!e) return fail(name, "no such effect (hokuva-show effects lists them)");
    list.push_back(e);
  } else {
    for (const auto& e : hokuva::effect_library()) list.push_back(&e);
  }
  if (format == "json") {
    // A single named effect is still written as an array of one.
    std::cout << "[";
    for (std::size_t i = 0; i < list.size(); ++i) std::cout << (i ? ",\n " : "") << json(*list[i]);
    std::cout << "]\n";
    return 0;
  }
  for (const auto* e : list) text(*e, !name.empty());
  return 0;
}

}  // namespace hokuva_show

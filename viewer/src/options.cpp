/*
 * Turns the command line into a viewer_options_t and supplies the texts printed for it.
 * parse_options makes one pass from left to right, handling bare flags itself and sending options
 * with a value through takes_value and then take_value, which offers each one to
 * read_shared_option first. The first bad option ends the pass, and whatever was stored before it
 * stays in the options.
 */
#include "options.h"

#include "hokuva/show/built_in_shows.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#ifndef HOKUVA_VERSION
#define HOKUVA_VERSION "0.0.0"
#endif

namespace hokuva {

namespace {

bool read_seconds(const std::string& text, float& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so an old ERANGE would otherwise
  // reject a good number.
  errno = 0;
  const double v = std::strtod(begin, &end);
  // The whole text must be a number: "1.5" passes, while an empty text, "1.5s" and "nan" fail.
  if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  value = static_cast<float>(v);
  return std::isfinite(value);
}

// One option that takes a value: checks and stores it, or says what is wrong.
bool take_value(std::string_view name, const std::string& value, viewer_options_t& o, std::string& error) {
  auto wrong = [&](const char* what) {
    error = "option " + std::string(name) + ": '" + value + "' " + what;
    return false;
  };
  // A shared option is finished here either way; when it is refused, the error text is left to
  // read_shared_option.
  if (const shared_option_t shared = read_shared_option(name, value, o, error); shared != shared_option_t::not_shared)
    return shared == shared_option_t::read;
  if (name == "--start") {
    // The value is stored before its range is tested, so a refused -1 stays in o.start.
    if (!read_seconds(value, o.start) || o.start < 0.0f) return wrong("is not a show time in seconds, 0 or more");
  } else if (name == "--speed") {
    if (!read_seconds(value, o.speed) || !(o.speed >= slowest_speed && o.speed <= fastest_speed))
      return wrong("is not a speed from 0.125 to 4");
  }
  return true;
}

// A name added here needs a branch in take_value or in read_shared_option: one that neither knows
// is accepted and its value dropped.
constexpr std::string_view valued[] = {"--look", "--camera", "--start", "--speed",
                                       "--music", "--music-offset", "--sound-model"};

bool takes_value(std::string_view name) {
  for (std::string_view v : valued)
    if (name == v) return true;
  return false;
}

}  // namespace

options_outcome_t parse_options(int argc, char** argv, viewer_options_t& options, std::string& error) {
  bool files_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An empty argument or a lone "-" counts as a file, and after "--" so does "--mute".
    if (files_only || arg.size() < 2 || arg[0] != '-') {
      if (options.showfile)
        options.ignored.push_back(arg);
      else
        options.showfile = arg;
      continue;
    }
    if (arg == "--") {
      files_only = true;
      continue;
    }
    // Help and version end the pass at once, so a bad option counts only when it stands before
    // them.
    if (arg == "--help" || arg == "-h") return options_outcome_t::help;
    if (arg == "--version") return options_outcome_t::version;
    if (arg == "--fullscreen") {
      options.fullscreen = true;
      continue;
    }
    if (arg == "--window") {
      options.fullscreen = false;
      continue;
    }
    if (arg == "--mute") {
      options.mute = true;
      continue;
    }
    // --name VALUE or --name=VALUE.
    const std::size_t equals = arg.find('=');
    // Without '=' the position is npos and the whole argument is the name.
    const std::string name = arg.substr(0, equals);
    // A flag given a value, such as "--mute=1", ends here too, since "--mute" is not in valued.
    if (!takes_value(name)) {
      error = "unknown option '" + arg + "'";
      return options_outcome_t::bad_usage;
    }
    std::string value;
    if (equals != std::string::npos) {
      // Only the first '=' splits, so the value may hold more of them, and "--music=" gives an
      // empty value.
      value = arg.substr(equals + 1);
    } else if (i + 1 < argc) {
      // The next argument is taken whatever it looks like: in "--music-offset -5" the -5 is a
      // value, not an option.
      value = argv[++i];
    } else {
      error = "option " + name + " needs a value";
      return options_outcome_t::bad_usage;
    }
    if (!take_value(name, value, options, error)) return options_outcome_t::bad_usage;
  }
  return options_outcome_t::run;
}

// The defaults and speed limits are plain text here, so a change to them in the header must be
// repeated by hand.
std::string usage_text() {
  return "usage: hokuva [options] [SHOWFILE]\n"
         "Plays SHOWFILE, or the built-in show when none is named. SHOWFILE is a\n"
         "show file, the name of a built-in show (" + built_in_show_names() + ")\n"
         "or a show script (NAME.toml), played with its music and reloaded on every save.\n"
         "\n"
         "options:\n"
         "  --help                  this text\n"
         "  --version               the program's version\n"
         "  --look classic|night    how the show is drawn (classic)\n"
         "  --camera specified|audience\n"
         "                          the start camera: the fixed view, or an audience's\n"
         "                          eyes framing the bursts (specified)\n"
         "  --start T               start at show time T seconds (0)\n"
         "  --speed X               playback speed from 0.125 to 4 (1)\n"
         "  --fullscreen            cover the screen's work area (the default)\n"
         "  --window                start in a 640 x 480 window\n"
         "  --mute                  play no sounds\n"
         "  --music FILE            a soundtrack played with the show (status 1\n"
         "                          if it is missing or not audio)\n"
         "  --music-offset S        the soundtrack's offset in seconds (0)\n"
         "  --sound-model plain|spatial\n"
         "                          how launches and bursts sound (plain)\n";
}

std::string ignored_warning(const viewer_options_t& options) {
  if (options.ignored.empty() || !options.showfile) return {};
  std::string names;
  // Two ignored files b and c are listed as 'b', 'c'.
  for (const std::string& a : options.ignored) names += (names.empty() ? "'" : ", '") + a + "'";
  return "hokuva: one show at a time: playing '" + *options.showfile + "', ignoring " + names;
}

std::string version_text() { return std::string("hokuva ") + HOKUVA_VERSION + "\n"; }

}  // namespace hokuva

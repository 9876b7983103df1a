/*
 * Turns the command line into an options_t and decides from the output name what kind of file is
 * to be made. parse_options() reads the arguments in one pass, then checks the combinations that
 * do not depend on the kind of output; output_kind() judges the rest from the ending of OUT.
 * Failures come back as a status or an empty optional with the reason in message, and nothing is
 * printed here but the usage text. The pattern functions at the end belong together:
 * sequence_name() relies on what is_sequence_pattern() has accepted.
 */
#include "options.h"

#include "hokuva/show/built_in_shows.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "hokuva_media/video_encoder.h"

namespace hokuva_render {

namespace {

// The whole text must be the number: from_chars skips no leading spaces and takes no plus sign,
// and the test on ptr refuses a tail as in "5s". It does read "inf" and "nan", which isfinite()
// turns away.
bool parse_double(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(value);
}

// A number too large for long fails here as well, through ec, so it is reported as not being a
// whole number.
bool parse_int(const std::string& text, long& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && ptr == end;
}

// Splits at the first x: "640x480" gives 640 and 480, while "640x480x2" fails because "480x2" is
// not a whole number. Signs and zero pass, so the caller checks the range.
bool parse_size(const std::string& text, long& w, long& h) {
  const std::size_t x = text.find_first_of("xX");
  return x != std::string::npos && parse_int(text.substr(0, x), w) && parse_int(text.substr(x + 1), h);
}

// Only the text is lowered, so end must be given in lower case: "OUT.PNG" matches ".png".
bool lower_ends_with(const std::string& text, const char* end) {
  const std::string tail(end);
  if (text.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) != tail[i]) return false;
  return true;
}

// The catalogue draws the library, not a show: nothing about a show or its
// times goes with it.
parse_status_t check_catalogue(const std::vector<std::string>& positional, options_t& o, std::string& message) {
  // Holds the first conflict found, in the order of the tests below; a command line with several
  // is told of one. The times are tested for being given, not for their value, so --at 0 counts
  // too.
  std::string extra;
  if (!positional.empty()) extra = "a SHOW ('" + positional.front() + "')";
  else if (!o.out.empty()) extra = "-o";
  else if (o.at || o.from || o.to) extra = "--at, --from or --to";
  else if (o.trails) extra = "--trails";
  else if (o.camera_given || o.fov) extra = "--camera, --target or --fov";
  else if (!o.music.empty() || !o.sound.empty()) extra = "--music or --sound";
  if (!extra.empty()) {
    message = "--catalogue draws the effect library; it does not go with " + extra;
    return parse_status_t::usage_error;
  }
  if (!lower_ends_with(o.catalogue, ".png")) {
    message = "--catalogue writes a picture: give OUT ending in .png, not '" + o.catalogue + "'";
    return parse_status_t::usage_error;
  }
  // size_given tells a size the user asked for from the default of a show's picture, which would
  // be far too large for one cell of a sheet.
  if (!o.size_given) {
    o.width = s_catalogue_width;
    o.height = s_catalogue_height;
  }
  return parse_status_t::ok;
}

}  // namespace

// The defaults and ranges in this text are written out by hand, so a change to an option's default
// or limit has to be made here too. Only the list of built-in shows is filled in at run time.
void print_usage(std::ostream& os) {
  os << "usage: hokuva-render SHOW -o OUT [options]\n"
        "       hokuva-render --catalogue OUT.png [--size WxH] [--look classic|night] [--quiet]\n"
        "  SHOW is a show file or a built-in show ("
     << hokuva::built_in_show_names() << ")\n"
        "  -o frame.png --at T      one picture at show time T (seconds)\n"
        "  -o 'dir/f-%05d.png'      pictures at T = from + i / fps\n"
        "  -o show.mp4|.mkv|.webm   a video with sound: H.264 and AAC, or VP9 and Opus for .webm\n"
        "  --catalogue OUT.png      every effect of the library at its fullest moment, in the\n"
        "                           night look from the audience, labelled on one contact\n"
        "                           sheet; --size is then each picture's (default 320x240)\n"
        "  -o show.html             the show as one web page that plays it in a browser with\n"
        "                           its music, from any seat (a script, show file or built-in show)\n"
        "  -o show.wav              the soundtrack a timecode-locked controller plays: the music\n"
        "                           on the left, SMPTE timecode on the right, from a lead-in\n"
        "                           (a script's, else 10 s) before show time 0\n"
        "options:\n"
        "  --at T                   the show time of a single picture\n"
        "  --from A --to B          the show times rendered (default: 0 to the last star)\n"
        "  --fps N                  frames per second (default 30)\n"
        "  --size WxH               picture size (default 1280x720; videos round odd sizes up)\n"
        "  --crf N                  video quality, lower is better (default 20 for H.264, 31 for VP9)\n"
        "  --look classic|night     how the stars are drawn (default classic)\n"
        "  --trails                 long exposure: every frame adds to the picture\n"
        "  --camera specified|audience|X,Y,Z\n"
        "                           the viewer's own camera (default), an audience's eyes\n"
        "                           framing the bursts, or an eye at X,Y,Z\n"
        "  --target X,Y,Z           the point looked at; points as a show file writes\n"
        "                           them, the ground at Z = 0\n"
        "  --fov DEGREES            the diagonal field of view (default 45)\n"
        "  --sound FILE             the sound of launches and bursts (default reverb.wav)\n"
        "  --music FILE             a soundtrack for a video (any audio FFmpeg reads), mixed\n"
        "                           under the launch and burst sounds\n"
        "  --music-offset S         the show time the soundtrack starts at (default 0)\n"
        "  --sound-model plain|spatial\n"
        "                           the launch and burst sounds the same in both ears at their\n"
        "                           instant (default), or heard from the camera: quieter with\n"
        "                           distance, panned, and late by distance at 343 m/s\n"
"  --timecode FPS           timecode at 24, 25, 29.97 (drop frame) or 30 frames per\n"
        "                           second: of a .wav (default: the script's, else 30), or on\n"
        "                           the right channel of a video, the effects and music mixed\n"
        "                           on the left; it reads lead-in + show time\n"
        "  --jobs N                 processes drawing frames side by side (default: one for\n"
        "                           every four processors, at most four, for a video one for\n"
        "                           every two, at most six, in the night look one for each;\n"
        "                           one with --trails)\n"
        "  --note TEXT              the designer's note a web page shows under the title\n"
        "  --opus-rate KBPS         the bit rate of a web page's music, Opus (default 96)\n"
        "  --quiet                  no progress and no summary\n"
        "  --help, --version\n";
}

// Options and SHOW may come in any order, and a repeated option takes its last value. Text that
// cannot be read gives usage_error, a readable number out of range gives value_error, and main()
// prints the usage only for the first. After a failure o may be partly filled.
parse_status_t parse_options(const std::vector<std::string>& args, options_t& o, std::string& message) {
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves i past it, so the loop does not read it again as an
    // option. A leading dash is no obstacle, which lets "--at -2" through.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        message = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--quiet" || a == "-q") {
      o.quiet = true;
    } else if (a == "--trails") {
      o.trails = true;
    } else if (a == "--catalogue") {
      if (!value(o.catalogue)) return parse_status_t::usage_error;
    } else if (a == "-o" || a == "--output") {
      if (!value(o.out)) return parse_status_t::usage_error;
    } else if (a == "--sound") {
      if (!value(o.sound)) return parse_status_t::usage_error;
    } else if (a == "--note") {
      if (!value(o.note)) return parse_status_t::usage_error;
    } else if (a == "--music" || a == "--sound-model" || a == "--music-offset" || a == "--look") {
      if (!value(v)) return parse_status_t::usage_error;
      // These options are read by code shared through hokuva, which stores into o itself; any
      // result but read ends the parse.
      if (hokuva::read_shared_option(a, v, o, message) != hokuva::shared_option_t::read)
        return parse_status_t::usage_error;
    } else if (a == "--timecode") {
      double fps = 0.0;
      if (!value(v)) return parse_status_t::usage_error;
      // Comparing doubles exactly works here because the text "29.97" and the literal round to the
      // same value. A finer figure such as 29.97003 is refused.
      if (!parse_double(v, fps) || !(fps == 24 || fps == 25 || fps == 29.97 || fps == 30)) {
        message = "--timecode expects 24, 25, 29.97 or 30 frames per second, not '" + v + "'";
        return parse_status_t::usage_error;
      }
      o.timecode = fps;
    } else if (a == "--at" || a == "--from" || a == "--to") {
      double t = 0.0;
      if (!value(v)) return parse_status_t::usage_error;
      if (!parse_double(v, t)) {
        message = a + " expects seconds, not '" + v + "'";
        return parse_status_t::usage_error;
      }
      (a == "--at" ? o.at : a == "--from" ? o.from : o.to) = t;
    } else if (a == "--fps" || a == "--crf" || a == "--jobs" || a == "--opus-rate") {
      // The four options share one reading as long, and each checks its range before narrowing to
      // int. "--fps 29.97" stops at the point and is refused as not whole.
      long n = 0;
      if (!value(v)) return parse_status_t::usage_error;
      if (!parse_int(v, n)) {
        message = a + " expects a whole number, not '" + v + "'";
        return parse_status_t::usage_error;
      }
      if (a == "--jobs") {
        if (n < 1 || n > 16) {
          message = "--jobs must be between 1 and 16, not " + v;
          return parse_status_t::value_error;
        }
        o.jobs = static_cast<int>(n);
      } else if (a == "--opus-rate") {
        // libopus's own range of bit rates for stereo.
        if (n < 6 || n > 510) {
          message = "--opus-rate must be between 6 and 510 kbit/s, not " + v;
          return parse_status_t::value_error;
        }
        o.opus_rate = static_cast<int>(n);
      } else if (a == "--fps") {
        if (n < 1 || n > 1000) {
          message = "--fps must be between 1 and 1000, not " + v;
          return parse_status_t::value_error;
        }
        o.fps = static_cast<int>(n);
      } else {
        // One range serves every codec, since the -o that decides between them may still follow on
        // the command line.
        if (n < 0 || n > 63) {
          message = "--crf must be between 0 and 63, not " + v;
          return parse_status_t::value_error;
        }
        o.crf = static_cast<int>(n);
      }
    } else if (a == "--size") {
      long w = 0, h = 0;
      if (!value(v)) return parse_status_t::usage_error;
      if (!parse_size(v, w, h)) {
        message = "--size expects WIDTHxHEIGHT, not '" + v + "'";
        return parse_status_t::usage_error;
      }
      // Both sides are checked while still long, so the casts to int below cannot lose anything.
      if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        message = "--size " + v + " is outside 1x1 to 8192x8192";
        return parse_status_t::value_error;
      }
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
      o.size_given = true;
    } else if (a == "--camera") {
      if (!value(v)) return parse_status_t::usage_error;
      libgr::position3_t eye{};
      o.camera_given = true;
      // A preset as the viewer reads it, or an eye position, which only pictures take.
      std::string not_a_preset;
      // The preset is tried first with a message of its own, so that its complaint is dropped when
      // the text turns out to be a point. A preset clears any earlier eye: after "--camera
      // 0,-200,2 --camera audience" the audience view stands.
      if (hokuva::read_shared_option(a, v, o, not_a_preset) == hokuva::shared_option_t::read) {
        o.eye.reset();
      } else if (hokuva::parse_point(v, eye)) {
        o.eye = eye;
      } else {
        message = "--camera expects specified, audience or X,Y,Z, not '" + v + "'";
        return parse_status_t::usage_error;
      }
    } else if (a == "--target") {
      libgr::position3_t target{};
      if (!value(v)) return parse_status_t::usage_error;
      if (!hokuva::parse_point(v, target)) {
        message = "--target expects X,Y,Z, not '" + v + "'";
        return parse_status_t::usage_error;
      }
      o.target = target;
      // A target counts as a camera setting, which is how check_catalogue() comes to refuse it.
      // --fov leaves this flag alone and is tested there by itself.
      o.camera_given = true;
    } else if (a == "--fov") {
      float fov = 0.0f;
      if (!value(v)) return parse_status_t::usage_error;
      if (!hokuva::parse_fov(v, fov)) {
        message = "--fov expects degrees between 0 and 180, not '" + v + "'";
        return parse_status_t::usage_error;
      }
      o.fov = fov;
    } else if (a.size() > 1 && a[0] == '-') {
      message = "unknown option " + a;
      return parse_status_t::usage_error;
    } else {
      // A lone "-" and an empty argument also land here, as they are too short to be options.
      positional.push_back(a);
    }
  }
  // Help and version need no SHOW or OUT, so they return before those checks; an error met in the
  // loop above still comes first.
  if (o.help || o.version) return parse_status_t::ok;
  // The catalogue has to branch off before the count of positional arguments, as it takes none.
  if (!o.catalogue.empty()) return check_catalogue(positional, o, message);
  if (positional.size() != 1) {
    message = positional.empty() ? "no SHOW given" : "one SHOW only, not '" + positional[1] + "' too";
    return parse_status_t::usage_error;
  }
  o.show = positional[0];
  if (o.out.empty()) {
    message = "no OUT given (-o FILE)";
    return parse_status_t::usage_error;
  }
  if (o.at && (o.from || o.to)) {
    message = "--at renders one picture; it does not go with --from or --to";
    return parse_status_t::usage_error;
  }
  // Equal times are refused too, so "--from 5 --to 5" is an error. With only one of the two given
  // there is nothing to compare here.
  if (o.from && o.to && *o.to <= *o.from) {
    message = "--to must come after --from";
    return parse_status_t::value_error;
  }
  return parse_status_t::ok;
}

// Accepts a name with exactly one number field: a percent sign, at most two digits, then d. In
// "f-%05d.png" j stops at the d with j - i = 3, which passes; "%005d" gives 4 and fails. Any other
// conversion fails the whole name, so none can reach snprintf in sequence_name().
bool is_sequence_pattern(const std::string& p) {
  int fields = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '%') continue;
    if (i + 1 < p.size() && p[i + 1] == '%') {
      // A doubled percent sign stands for a literal one and is no field: "100%%-%d.png" still
      // counts one.
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < p.size() && std::isdigit(static_cast<unsigned char>(p[j]))) ++j;
    if (j >= p.size() || p[j] != 'd' || j - i > 3) return false;
    ++fields;
    i = j;
  }
  return fields == 1;
}

// The pattern must have passed is_sequence_pattern(): the look-ahead past each percent sign is not
// bounded here, but relies on a second percent sign or a d being there. "f-%05d.png" with index 7
// gives "f-00007.png".
std::string sequence_name(const std::string& pattern, long index) {
  std::string name;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      name += pattern[i];
      continue;
    }
    if (pattern[i + 1] == '%') {
      name += '%';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (std::isdigit(static_cast<unsigned char>(pattern[j]))) ++j;
    char number[32];
    std::string format = "%";
    // Copies just the digits of the field and ends it with ld, since index is a long: "%05d"
    // becomes "%05ld".
    format.append(pattern, i + 1, j - i - 1).append("ld");
    std::snprintf(number, sizeof number, format.c_str(), index);
    name += number;
    // Leaves i on the d, which the loop's own step then passes.
    i = j;
  }
  return name;
}

// The ending of OUT picks the kind, and each kind then refuses the time options it cannot honour.
// An empty result comes with its reason in message. Discarding is settled first, so OUT is not
// looked at then.
std::optional<output_kind_t> output_kind(const options_t& o, std::string& message) {
  if (o.discard) return output_kind_t::discard;
  if (o.timecode && !lower_ends_with(o.out, ".wav") && !hokuva_media::container_for(o.out)) {
    message = "--timecode goes with a video or a .wav soundtrack";
    return std::nullopt;
  }
  if (lower_ends_with(o.out, ".png")) {
    if (o.at) {
      // Only a real number field is refused for a single picture. A name such as "50%.png" is no
      // sequence pattern and is taken as it stands.
      if (o.out.find('%') != std::string::npos && is_sequence_pattern(o.out)) {
        message = "--at writes one picture: give OUT without %d";
        return std::nullopt;
      }
      return output_kind_t::still;
    }
    if (!is_sequence_pattern(o.out)) {
      message = o.out + ": a picture sequence needs one %d in its name (frame-%05d.png), or --at T";
      return std::nullopt;
    }
    return output_kind_t::sequence;
  }
  if (lower_ends_with(o.out, ".html") || lower_ends_with(o.out, ".htm")) {
    if (o.at || o.from || o.to || o.timecode) {
      message = "a web page plays the whole show: it takes no --at, --from, --to or --timecode";
      return std::nullopt;
    }
    return output_kind_t::web_page;
  }
  if (lower_ends_with(o.out, ".wav")) {
    // --to is still allowed and may end the soundtrack early; only options that would move its
    // start are refused.
    if (o.at || o.from) {
      message = "a .wav soundtrack starts at its lead-in: it takes no --at or --from";
      return std::nullopt;
    }
    return output_kind_t::timecode;
  }
  if (hokuva_media::container_for(o.out)) {
    // A video takes --from and --to, but a single moment has no length to encode.
    if (o.at) {
      message = "--at writes a picture: give OUT ending in .png";
      return std::nullopt;
    }
    return output_kind_t::video;
  }
  message = o.out + ": unknown container (use .png, .mp4, .mkv, .webm, .wav or .html)";
  return std::nullopt;
}

}  // namespace hokuva_render

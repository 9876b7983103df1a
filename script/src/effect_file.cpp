// Effect files: [[effect]] tables that name a new effect made from an
// existing one with other defaults, or composed of layers of several. The
// one other file that sees toml++; its exceptions stop here.
#include "effect_file.h"
#include "toml_syntax.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hokuva/script/script_limits.h"
#include "libutils/regular_file.h"
#include "nearest_name.h"
#include "number_text.h"
#include "toml_nesting.h"

namespace hokuva {
namespace {

// Options a ground item cannot take: they shape a shell's burst.
bool aerial_only(const std::string& name) {
  // One list serves both kinds of option: check_options asks it about numbers and again about
  // words, and "pattern" and "pistil" are the two that arrive as words. The spellings must match
  // those in shared_params and shared_words, or a ground item would accept the option.
  static const std::vector<std::string> names{"radius", "pistil_scale", "split", "breaks",
                                              "break_interval", "lift", "arms", "pattern", "pistil"};
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The pointer leads into the static table of shared_params, so it stays valid for the whole run.
// Null means no shared number has that name.
const effect_param_t* shared_param(const std::string& name) {
  for (const effect_param_t& p : shared_params())
    if (p.name == name) return &p;
  return nullptr;
}

// Both limits are allowed values. A NaN fails both comparisons and is therefore reported as out of
// range.
bool in_range(const placed_t<double>& v, const effect_param_t& p, const effect_def_t& e,
              diagnostics_t& d) {
  if (v.value >= p.low && v.value <= p.high) return true;
  const std::string unit = p.unit.empty() ? "" : " " + p.unit;
  d.error(v.place, p.name + " " + number_text(v.value) + " is out of range for " + e.name +
                       " (allowed " + number_text(p.low) + " to " + number_text(p.high) + unit + ")");
  return false;
}

// The result is false in every case, so a caller can report the error and fold it into its own
// result with one `ok &=`.
bool not_for(const std::string& name, const effect_def_t& e, const place_t& place, diagnostics_t& d) {
  d.error(place, "'" + name + "' does not apply to effect '" + e.name + "'");
  return false;
}

}  // namespace

// Checking goes on after an error, so one pass reports every bad option. On failure `out` is
// partly filled and may hold refused values; use it only when the result is true, as derive does.
bool check_options(const option_values_t& values, const effect_def_t& e, const effect_set_t& effects,
                   diagnostics_t& d, checked_options_t& out) {
  bool ok = true;
  const bool aerial = e.kind == effect_kind_t::aerial;
  for (const auto& [name, value] : values.numbers) {
    // The effect's own parameters come before the shared ones and before the refusal of cakes
    // below. That is how a cake takes "shots" and "fan" although it takes no shared number.
    if (const effect_param_t* p = find_param(e, name)) {
      ok &= in_range(value, *p, e, d);
      out.extra.emplace_back(name, value.value);
      continue;
    }
    const effect_param_t* p = shared_param(name);
    // The null test has to come first, since `p` is dereferenced further down. A misspelt name, a
    // burst option on a ground item and a shared number on a cake all end in the same message.
    if (!p || (!aerial && aerial_only(name)) || e.kind == effect_kind_t::cake) {
      ok &= not_for(name, e, value.place, d);
      continue;
    }
    if (!in_range(value, *p, e, d)) {
      ok = false;
      continue;
    }
    // with_options casts these three to unsigned, which would quietly turn 12.5 stars into 12. The
    // range test above has already refused NaN and infinity, so floor sees an ordinary number.
    if ((name == "stars" || name == "breaks" || name == "arms") &&
        value.value != std::floor(value.value)) {
      d.error(value.place, name + " must be a whole number");
      ok = false;
      continue;
    }
    effect_options_t& o = out.options;
    const double v = value.value;
    // Each name in shared_params needs a branch in this chain. A new parameter without one would
    // pass the checks and then be dropped.
    if (name == "stars") o.stars = v;
    else if (name == "radius") o.radius = v;
    else if (name == "burn") o.burn = v;
    else if (name == "fade") o.fade = v;
    else if (name == "flicker") o.flicker = v;
    else if (name == "ragged") o.ragged = v;
    else if (name == "pistil_scale") o.pistil_scale = v;
    else if (name == "split") o.split = v;
    else if (name == "breaks") o.breaks = v;
    else if (name == "break_interval") o.break_interval = v;
    else if (name == "lift") o.lift = v;
    else if (name == "arms") o.arms = v;
  }
  for (const auto& [name, word] : values.words) {
    const std::string& w = word.value;
    // Handled ahead of the general test below, which refuses words for a cake. A tube may not name
    // another cake, so cakes do not nest.
    if (name == "shot_effect") {
      if (e.kind != effect_kind_t::cake) {
        ok &= not_for(name, e, word.place, d);
      } else if (const effect_def_t* tube = effects.find(w); tube && tube->kind != effect_kind_t::cake) {
        out.shot_effect = tube;
      } else {
        d.error(word.place, "unknown tube effect '" + w + "'" + suggestion(w, effects.names()));
        ok = false;
      }
      continue;
    }
    if ((!aerial && aerial_only(name)) || e.kind == effect_kind_t::cake) {
      ok &= not_for(name, e, word.place, d);
      continue;
    }
    libgr::color3a_t colour;
    trail_t trail;
    star_pattern_t pattern;
    // Name and word are tested together, and the parsers write their target only on success, so an
    // option is set only from a word they know. "cone" ends in the error branch because
    // parse_pattern does not accept it.
    if (name == "trail" && parse_trail(w, trail)) {
      out.options.trail = trail;
    } else if (name == "pattern" && parse_pattern(w, pattern)) {
      out.options.pattern = pattern;
    } else if ((name == "trail_colour" || name == "pistil") && parse_colour(w, colour)) {
      (name == "pistil" ? out.options.pistil : out.options.trail_colour) = colour;
    } else {
      std::string takes;
      for (const auto& [n, what] : shared_words())
        if (n == name) takes = what;
      d.error(word.place, "'" + w + "' is not a " + name + ": it takes " + takes);
      ok = false;
    }
  }
  if (values.colours)
    for (const std::string& name : values.colours->value) {
      // The parsed value only proves that the name is good. The options keep the text, which
      // read_effect parses again when it fixes the colours of a layer.
      libgr::color3a_t colour;
      if (!parse_colour(name, colour)) {
        d.error(values.colours->place, "unknown colour '" + name + "'" +
                                           suggestion(name, colour_names()) +
                                           "; a colour is a name or \"#rrggbb\"");
        ok = false;
      }
      out.options.colours.push_back(name);
    }
  return ok;
}

namespace {

place_t place_of(const toml::node& node) {
  return {static_cast<unsigned>(node.source().begin.line),
          static_cast<unsigned>(node.source().begin.column)};
}

// Tables are read in file order and each effect joins m_effects as soon as it is complete. A table
// can therefore start from an effect defined above it, but not from one further down. Both members
// are references, so the set and the diagnostics must outlive the reader.
class effect_reader_t {
 public:
  effect_reader_t(effect_set_t& effects, diagnostics_t& d) : m_effects(effects), m_d(d) {}

  void read(const toml::table& root) {
    for (auto&& [key, node] : root) {
      const toml::array* a = node.as_array();
      if (key.str() != "effect" || !a || !a->is_array_of_tables()) {
        m_d.error({static_cast<unsigned>(key.source().begin.line),
                   static_cast<unsigned>(key.source().begin.column)},
                  "an effect file holds [[effect]] tables only");
        // A stray key does not stop the reading: the tables under other keys are still read and
        // their errors reported.
        continue;
      }
      for (const toml::node& t : *a) read_effect(*t.as_table());
    }
  }

 private:
  // The options of a table; `skip` keys are the caller's own.
  bool options(const toml::table& t, const std::vector<std::string>& skip, option_values_t& v) {
    // Values are sorted by their TOML type alone; whether a name exists or suits the effect is
    // left to check_options. The loop continues after a bad value so that the rest are collected
    // too.
    bool ok = true;
    for (auto&& [key, node] : t) {
      const std::string k(key.str());
      if (std::find(skip.begin(), skip.end(), k) != skip.end()) continue;
      const place_t at = place_of(node);
      if (k == "colour") {
        // A single string becomes a list of one, so later code handles one form. An empty list, or
        // one without strings, leaves nothing here and is an error.
        placed_t<std::vector<std::string>> c{{}, at};
        if (const auto* s = node.as_string()) {
          c.value.push_back(s->get());
        } else if (const toml::array* a = node.as_array(); a && !a->empty()) {
          for (const toml::node& n : *a)
            if (const auto* s = n.as_string()) c.value.push_back(s->get());
        }
        if (c.value.empty()) {
          m_d.error(at, "'colour' must be a string or a list of strings");
          ok = false;
        }
        v.colours = c;
      } else if (node.is_number()) {
        // Integers count as numbers too and are converted: `stars = 120` is stored as 120.0.
        v.numbers.push_back({k, {node.value<double>().value_or(0.0), at}});
      } else if (const auto* s = node.as_string()) {
        v.words.push_back({k, {s->get(), at}});
      } else {
        m_d.error(at, "'" + k + "' must be a number or a string");
        ok = false;
      }
    }
    return ok;
  }

  // `where` is the table's own place, used when there is no 'from' node to point at. Null means
  // the error has already been reported, so the caller adds none.
  const effect_def_t* base(const toml::node* node, const place_t& where) {
    if (!node || !node->is_string()) {
      m_d.error(node ? place_of(*node) : where, "an effect needs 'from', the effect it starts from");
      return nullptr;
    }
    const std::string name = node->as_string()->get();
    const effect_def_t* e = m_effects.find(name);
    if (!e)
      m_d.error(place_of(*node), "unknown effect '" + name + "'" + suggestion(name, m_effects.names()));
    return e;
  }

  // One layer or a whole derived effect: the base with its options.
  bool derive(const toml::table& t, const place_t& where, effect_def_t& out) {
    const effect_def_t* from = base(t.get("from"), where);
    if (!from) return false;
    option_values_t values;
    // The skipped keys belong to this method or to read_effect; without the list they would be
    // checked as effect options and refused.
    bool ok = options(t, {"name", "from", "summary", "layer", "caliber"}, values);
    checked_options_t checked;
    // Runs even if options() failed, so malformed values and unsuitable ones are reported
    // together.
    ok &= check_options(values, *from, m_effects, m_d, checked);
    if (!ok) return false;
    // with_options works on a copy, so the base keeps its own defaults for other effects.
    out = with_options(*from, checked.options);
    // An own number only moves the parameter's default. A cake with `shots = 20` gets 20 in place
    // of 10 as the fallback, while its limits of 1 to 100 stay.
    for (const auto& [name, v] : checked.extra)
      for (effect_param_t& p : out.extra)
        if (p.name == name) p.fallback = v;
    if (checked.shot_effect) out.shot_effect = checked.shot_effect->name;
    // The range stays that of the base and only the default changes. Starting from comet, whose
    // range is 20 to 100 mm, 80 replaces the default of 50 and 120 is refused.
    if (const toml::node* c = t.get("caliber")) {
      const double v = c->value<double>().value_or(-1.0);
      if (!c->is_number() || v < out.caliber.low || v > out.caliber.high) {
        m_d.error(place_of(*c), "caliber must be a number from " + number_text(out.caliber.low) +
                                    " to " + number_text(out.caliber.high) + " mm for " + from->name);
        return false;
      }
      out.caliber.fallback = v;
    }
    return true;
  }

  // Nothing is added until the whole table has passed: every early return leaves the set
  // unchanged, with the error already reported.
  void read_effect(const toml::table& t) {
    const place_t where = place_of(t);
    const toml::node* name = t.get("name");
    if (!name || !name->is_string()) {
      m_d.error(name ? place_of(*name) : where, "an effect needs a 'name'");
      return;
    }
    const std::string n = name->as_string()->get();
    // The search covers the built-in effects as well. It looks at user effects first, so without
    // this refusal a user "peony" would hide the built-in one.
    if (m_effects.find(n)) {
      m_d.error(place_of(*name), "effect '" + n + "' is already defined");
      return;
    }
    effect_def_t e;
    if (const toml::node* layers = t.get("layer")) {
      const toml::array* a = layers->as_array();
      if (!a || !a->is_array_of_tables() || a->empty()) {
        m_d.error(place_of(*layers), "'layer' must be tables [[effect.layer]]");
        return;
      }
      if (a->size() > max_effect_layers)
        return m_d.error(place_of(*layers), "the effect has " + std::to_string(a->size()) +
                                                " layers; an effect may have at most " +
                                                std::to_string(max_effect_layers));
      for (const char* k : {"from"})
        if (const toml::node* f = t.get(k))
          return m_d.error(place_of(*f), "a composed effect takes 'from' in each layer");
      // The first layer supplies the whole definition: calibre, radius, lift, breaks, colours and
      // trail colour. Later layers add only their star groups and their trunk.
      bool first = true;
      for (const toml::node& l : *a) {
        effect_def_t part;
        // One bad layer drops the whole effect, since a composition without it would be a
        // different effect.
        if (!derive(*l.as_table(), place_of(l), part)) return;
        if (part.kind != effect_kind_t::aerial) {
          m_d.error(place_of(l), "a layer must be a shell effect; '" + part.name + "' is not");
          return;
        }
        // Each layer keeps its own colours: they become fixed in its stars.
        std::vector<libgr::color3a_t> colours;
        // White stands in if a name does not parse. Names written in the file have been through
        // check_options already.
        for (const std::string& c : part.colours) {
          libgr::color3a_t v{1, 1, 1, 1};
          parse_colour(c, v);
          colours.push_back(v);
        }
        if (first) {
          e = part;
          first = false;
          continue;
        }
        for (star_group_def_t g : part.groups) {
          // After this a cue's colours reach only the first layer's groups. With a willow as
          // second layer its stars are fixed at gold, the willow's first colour. front() needs a
          // non-empty list: every library entry has one, and with_options replaces it only with
          // another non-empty one.
          if (g.colour == colour_source_t::cue) g.colour = colour_source_t::fixed, g.fixed_colour = colours.front();
          e.groups.push_back(g);
        }
        e.trunk = e.trunk || part.trunk;
      }
    } else if (!derive(t, where, e)) {
      return;
    }
    // Until here `e` carries the name of the effect it came from. The summary is cleared as well,
    // because the inherited one describes the base.
    e.name = n;
    e.summary = "";
    if (const toml::node* s = t.get("summary"); s && s->is_string()) e.summary = s->as_string()->get();
    if (e.summary.empty()) e.summary = "a user effect";
    e.defined_in = m_d.file() + ":" + std::to_string(where.line);
    m_effects.add(std::move(e));
  }

  effect_set_t& m_effects;
  diagnostics_t& m_d;
};

}  // namespace

// Works on the text of the path alone, without touching the disk. With the script "shows/a.txt",
// "../fx.toml" becomes "fx.toml". An absolute path ignores the script's folder, and a script
// without a folder leaves a relative path relative to the working directory.
std::string effect_file_path(const std::string& path, const std::string& script) {
  std::filesystem::path p(path);
  if (p.is_relative()) p = std::filesystem::path(script).parent_path() / p;
  return p.lexically_normal().string();
}

bool read_effect_file(const std::string& path, const std::string& script, const place_t& where,
                      effect_set_t& effects, diagnostics_t& d) {
  const std::string file = effect_file_path(path, script);
  std::string text, reason;
  if (!libutils::read_regular_file(file, libutils::effect_file, text, reason)) {
    d.error(where, "cannot read the effect file '" + file + "': " + reason);
    return false;
  }
  // Errors inside the file need its name and lines, so they gather in a separate list first. Only
  // a file that cannot be read is reported at `where`, the place that asked for it.
  diagnostics_t own(file);
  // The nesting is measured on the raw text, so a text nested too deeply never reaches the parser.
  if (place_t deep; !toml_nesting_fits(text, deep)) {
    own.error(deep, toml_nesting_message());
    d.absorb(own);
    return false;
  }
  toml::table root;
  try {
    // A syntax error throws before read starts, so such a file adds no effects. Errors in single
    // tables do not throw: the good tables stay in the set even though the result is false.
    root = toml::parse(text, file);
    effect_reader_t(effects, own).read(root);
  } catch (const toml::parse_error& e) {
    own.error({static_cast<unsigned>(e.source().begin.line),
               static_cast<unsigned>(e.source().begin.column)},
              toml_syntax_message(e.description()));
  }
  // Taken before absorb, so the result does not depend on what absorb leaves in `own`.
  const bool ok = !own.failed();
  d.absorb(own);
  return ok;
}

}  // namespace hokuva

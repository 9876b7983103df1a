/*
 * Turns the cues of a crew plan into firing events, each with a module, a pin and an ignition
 * time, and gathers located errors on the way. plan_firing gets the modules of each position from
 * position_modules, has check_modules test their channels, places the cues in two passes and sorts
 * the result. The module lists run parallel to the plan's positions, so one index serves both. An
 * error doesn't end the planning, so one run can report several.
 */
#include "hokuva/crew/firing_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include "hokuva/crew/address_limits.h"
#include "libutils/error.h"

namespace hokuva {

namespace {

// The first of two positions with the same name wins. Callers must test for -1 before they use the
// result as an index.
int find_position(const crew_plan_t& plan, const std::string& name) {
  for (size_t i = 0; i < plan.m_positions.size(); ++i)
    if (plan.m_positions[i].m_name == name) return static_cast<int>(i);
  return -1;
}

// A list of shot times outranks m_shots, and a count of zero or less still gives one shot.
int shot_count(const crew_cue_t& cue) {
  if (!cue.m_shot_times.empty()) return static_cast<int>(cue.m_shot_times.size());
  return std::max(cue.m_shots, 1);
}

// shot counts from 0 and must stay below shot_count, as the list is indexed unchecked. Without a
// list the shots are evenly spaced: effect time 10, step 0.5 and shot 3 give 11.5.
double shot_time(const crew_cue_t& cue, int shot) {
  if (!cue.m_shot_times.empty()) return cue.m_shot_times[shot];
  return cue.m_effect_time + shot * cue.m_step;
}

// The pins a cue lights: one per shot, or one for a single-pin item.
int pin_count(const crew_cue_t& cue) { return cue.m_single_pin ? 1 : shot_count(cue); }

// Shots go round the cue's positions in turn: with three of them, shot 4 lands on the second (4 %
// 3 = 1). The empty name is static because the returned reference has to outlive the call.
const std::string& shot_position(const crew_cue_t& cue, int shot) {
  static const std::string none;
  if (cue.m_positions.empty()) return none;
  return cue.m_positions[shot % cue.m_positions.size()];
}

// Takes printf arguments, so strings go in as c_str(); text beyond 511 characters is cut.
std::string format(const char* fmt, auto... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, fmt, args...);
  return buffer;
}

// Where the next unassigned pin of a position is looked for.
struct pin_cursor_t {
  // An index into the position's module list, not a module number; m_pin counts from 1.
  size_t m_module = 0;
  int m_pin = 1;
};

using pin_key_t = std::tuple<int, int, int>;  // position, module, pin

// The first use of a pin. m_cue holds the cue's script line, which the messages print, not its
// index in the plan.
struct pin_use_t {
  int m_cue = 0;
  double m_ignition = 0;
};

// Each module belongs to one position, and its channels are the system's:
// numbered from its first, within its last, no two modules sharing one.
template <typename E>
void check_modules(const crew_plan_t& plan, const std::vector<std::vector<crew_module_t>>& modules, E&& error_at) {
  const address_limits_t& limits = address_limits(plan.m_show.m_system);
  const char* system = limits.m_system;
  // The channels of each module checked so far.
  struct taken_t {
    int m_first, m_last;
    size_t m_position;
  };
  std::vector<taken_t> taken;
  for (size_t p = 0; p < modules.size(); ++p) {
    const crew_position_t& position = plan.m_positions[p];
    auto error = [&](std::string text) { error_at(position.m_line, position.m_column, std::move(text)); };
    for (const crew_module_t& m : modules[p]) {
      const int channels = module_channels(limits, m.m_pins);
      // The last channel is included: module 10 with 3 channels takes 10 to 12.
      const int last = m.m_number + channels - 1;
      // A limit of zero or less turns this test off. A module refused here or by the next two
      // tests is not added to taken, so it causes no further clash.
      if (limits.m_most_pins > 0 && m.m_pins > limits.m_most_pins) {
        error(format("module %d has %d pins: %s modules have at most %d", m.m_number, m.m_pins, system,
                     limits.m_most_pins));
        continue;
      }
      if (m.m_number < limits.m_first_module) {
        error(format("module %d is reserved on %s: %s", m.m_number, system, limits.m_reserved));
        continue;
      }
      if (limits.m_last_channel >= 0 && last > limits.m_last_channel) {
        if (channels == 1)
          error(format("module %d is past %s's last channel, %d", m.m_number, system, limits.m_last_channel));
        else
          error(format("module %d's %d pins take %s channels %d to %d, past its last channel, %d", m.m_number,
                       m.m_pins, system, m.m_number, last, limits.m_last_channel));
        continue;
      }
      for (const taken_t& t : taken) {
        // Two ranges are apart only if one starts after the other ends: 10 to 12 and 12 to 13 fail
        // both tests and clash at 12.
        if (m.m_number > t.m_last || last < t.m_first) continue;
        const crew_position_t& other = plan.m_positions[t.m_position];
        if (m.m_number == t.m_first)
          error(format("module %d is already wired to position %s (line %d): a module belongs to one position",
                       m.m_number, other.m_name.c_str(), other.m_line));
        else
          error(format("module %d shares %s channels with module %d of position %s (line %d): module %d takes "
                       "channels %d to %d, module %d channels %d to %d (%d cues a channel)",
                       m.m_number, system, t.m_first, other.m_name.c_str(), other.m_line, t.m_first, t.m_first,
                       t.m_last, m.m_number, m.m_number, last, limits.m_channel_pins));
        // One clash is reported per module, and the module is still recorded below, so later ones
        // are tested against it too.
        break;
      }
      taken.push_back({m.m_number, last, p});
    }
  }
}

}  // namespace

// Reports the error at once and also keeps it for the caller. located has to be built before text
// is moved into the entry.
void add_firing_error(const crew_plan_t& plan, int line, int column, std::string text,
                      std::vector<firing_error_t>& errors) {
  std::string located = located_message(plan.m_show.m_script, line, column, false, text);
  libutils::report_line(located);
  errors.push_back({line, std::move(text), column, std::move(located)});
}

// Positions that list modules keep them; the others get modules made for them, as many as
// m_module_count says or, without it, as their cues need. The same plan gives the same numbers
// each time, so a script writer can call this again and find the modules its events name.
std::vector<std::vector<crew_module_t>> position_modules(const crew_plan_t& plan) {
  std::vector<int> needed(plan.m_positions.size(), 0);
  for (const crew_cue_t& cue : plan.m_cues) {
    // Only cues without an explicit module count here, shot by shot, since the shots of one cue
    // can fall on different positions.
    if (cue.m_module >= 0) continue;
    for (int pin = 0; pin < pin_count(cue); ++pin) {
      int p = find_position(plan, shot_position(cue, pin));
      if (p >= 0) ++needed[p];
    }
  }
  // Numbered after every given module's last channel.
  const address_limits_t& limits = address_limits(plan.m_show.m_system);
  // Example: a given module 5 that takes 2 channels moves next to 7.
  int next = std::max(1, limits.m_first_module);
  for (const crew_position_t& position : plan.m_positions)
    for (const crew_module_t& module : position.m_modules)
      next = std::max(next, module.m_number + module_channels(limits, module.m_pins));

  std::vector<std::vector<crew_module_t>> modules;
  for (size_t p = 0; p < plan.m_positions.size(); ++p) {
    const crew_position_t& position = plan.m_positions[p];
    if (!position.m_modules.empty()) {
      modules.push_back(position.m_modules);
      continue;
    }
    int size = std::max(position.m_module_size, 1);
    // The division rounds up: 10 pins on modules of 4 give (10 + 3) / 4 = 3 modules. A position
    // with no pins to place still gets one.
    int count = position.m_module_count > 0 ? position.m_module_count
                                            : std::max(1, (needed[p] + size - 1) / size);
    std::vector<crew_module_t> made;
    // next runs on across the positions and steps by channels, not by one, so that the made
    // modules don't share any.
    for (int i = 0; i < count; ++i, next += module_channels(limits, size)) made.push_back({next, size});
    modules.push_back(made);
  }
  return modules;
}

// Returns the number of errors. An event with a reused pin or a negative ignition time is reported
// yet still listed, while a shot that finds no pin is left out, so the events count as a full plan
// only when the result is 0.
int plan_firing(const crew_plan_t& plan, std::vector<firing_event_t>& events,
                std::vector<firing_error_t>& errors) {
  events.clear();
  errors.clear();
  auto error_at = [&](int line, int column, std::string text) {
    add_firing_error(plan, line, column, std::move(text), errors);
  };
  auto error = [&](const crew_cue_t& cue, std::string text) { error_at(cue.m_line, cue.m_column, std::move(text)); };

  const std::vector<std::vector<crew_module_t>> modules = position_modules(plan);
  check_modules(plan, modules, error_at);
  std::vector<pin_cursor_t> cursors(plan.m_positions.size());
  std::map<pin_key_t, pin_use_t> used;
  const double lead_in = plan.m_show.m_lead_in_s;

  // Explicit addresses first, so that pins assigned in order step around them.
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t c = 0; c < plan.m_cues.size(); ++c) {
      const crew_cue_t& cue = plan.m_cues[c];
      const bool is_explicit = cue.m_module >= 0;
      if (is_explicit != (pass == 0)) continue;
      for (int shot = 0; shot < pin_count(cue); ++shot) {
        const std::string& name = shot_position(cue, shot);
        int p = find_position(plan, name);
        if (p < 0) {
          error(cue, format("position \"%s\" is not on the site", name.c_str()));
          // Gives up the rest of the cue, so that it reports this once and not for each shot.
          break;
        }
        const std::vector<crew_module_t>& mods = modules[p];
        int module = 0, pin = 0;
        if (is_explicit) {
          auto it = std::find_if(mods.begin(), mods.end(),
                                 [&](const crew_module_t& m) { return m.m_number == cue.m_module; });
          // The shots of an explicit cue take consecutive pins: pin 3 and shot 2 give pin 5.
          // Without a pin they start at 1.
          pin = (cue.m_pin < 1 ? 1 : cue.m_pin) + shot;
          if (it == mods.end() || pin > it->m_pins) {
            error(cue, format("module %d pin %d is not on position %s", cue.m_module, pin,
                                     name.c_str()));
            break;
          }
          module = cue.m_module;
        } else {
          // The cursor belongs to the position and goes on from cue to cue. If pin 2 of a
          // three-pin module is taken explicitly, the shots placed here get pins 1 and 3, then pin
          // 1 of the next module.
          pin_cursor_t& cursor = cursors[p];
          while (cursor.m_module < mods.size() &&
                 (cursor.m_pin > mods[cursor.m_module].m_pins ||
                  used.count({p, mods[cursor.m_module].m_number, cursor.m_pin}))) {
            if (cursor.m_pin > mods[cursor.m_module].m_pins) {
              ++cursor.m_module;
              cursor.m_pin = 1;
            } else {
              ++cursor.m_pin;
            }
          }
          if (cursor.m_module >= mods.size()) {
            error(cue, format("position %s has not enough pins for this cue", name.c_str()));
            break;
          }
          module = mods[cursor.m_module].m_number;
          pin = cursor.m_pin++;
        }

        firing_event_t event;
        event.m_cue = static_cast<int>(c);
        event.m_shot = shot;
        event.m_line = cue.m_line;
        event.m_effect_time = shot_time(cue, shot);
        event.m_prefire = cue.m_prefire;
        // An effect at 12 s with a prefire of 2.5 s ignites at 9.5 s.
        event.m_ignition = event.m_effect_time - cue.m_prefire;
        event.m_position = name;
        event.m_module = module;
        event.m_pin = pin;
        event.m_effect = cue.m_effect;
        event.m_calibre_mm = cue.m_calibre_mm;
        event.m_quantity = cue.m_quantity;
        event.m_angle_deg = cue.m_angle_deg;
        event.m_azimuth_deg = cue.m_azimuth_deg;
        event.m_column = cue.m_column;
        event.m_colours = cue.m_colours;
        event.m_product = cue.m_product;
        event.m_note = cue.m_note;

        // An existing entry stays as it was, so a third use is again compared with the first. Only
        // explicit cues can meet one, as the cursor steps over used pins.
        auto [it, fresh] = used.try_emplace({p, module, pin}, pin_use_t{cue.m_line, event.m_ignition});
        if (!fresh) {
          const double apart = std::fabs(it->second.m_ignition - event.m_ignition);
          // The gap only picks the wording; a second use of a pin is an error either way.
          if (apart < plan.m_show.m_resolution_s)
            error(cue, format("module %d pin %d of %s is lit twice within %.2f s (line %d)",
                                     module, pin, name.c_str(), plan.m_show.m_resolution_s,
                                     it->second.m_cue));
          else
            error(cue, format("module %d pin %d of %s already holds the cue of line %d",
                                     module, pin, name.c_str(), it->second.m_cue));
        }
        if (event.m_ignition < 0) {
          if (plan.m_show.m_timecode_locked)
            error(cue,
                  format("ignition at %.2f s falls inside the %.0f s timecode lead-in "
                         "(ignition must be at show time 0 or later)",
                         event.m_ignition, lead_in));
          else
            error(cue, format("negative ignition time %.2f s", event.m_ignition));
        }
        events.push_back(std::move(event));
      }
    }
  }

  // Equal times fall back to cue and shot order. The numbers follow the sorted order, so they are
  // given out afterwards.
  std::stable_sort(events.begin(), events.end(), [](const firing_event_t& a, const firing_event_t& b) {
    if (a.m_ignition != b.m_ignition) return a.m_ignition < b.m_ignition;
    return a.m_cue != b.m_cue ? a.m_cue < b.m_cue : a.m_shot < b.m_shot;
  });
  for (size_t i = 0; i < events.size(); ++i) events[i].m_number = static_cast<int>(i) + 1;
  return static_cast<int>(errors.size());
}

}  // namespace hokuva

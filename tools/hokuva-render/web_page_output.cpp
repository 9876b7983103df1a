#include "web_page_output.h"

#include <iostream>

#include "hokuva/show/show_physics.h"
#include "hokuva_media/opus_track.h"
#include "hokuva/web/web_page.h"
#include "libutils/error.h"
#include "libutils/output_file.h"
#include "sound_file.h"

namespace hokuva_render {

namespace {

int fail(const std::string& what, const std::string& reason) {
  libutils::error();
  std::cerr << "hokuva-render: " << what << ": " << reason << std::endl;
  return 1;
}

libgr::position3_t raised(libgr::position3_t p) {
  p.z += hokuva::launch_raise;
  return p;
}

}  // namespace

int write_web_page(const options_t& o, hokuva::playable_show_t& show, const show_source_t& source) {
  if (!hokuva::web_page_available())
    return fail(o.out, "this hokuva-render was built without emscripten and writes no web page");
  hokuva::web_show_t page;
  std::string reason;
  if (!hokuva::read_web_show(o.show, page, reason)) return reason.empty() ? 1 : fail(o.show, reason);
  page.note = o.note;
  page.duration = last_visible_time(show, 0.0, o.fps);
  if (source.eye && source.target) {
    page.camera_eye = raised(*source.eye);
    page.camera_target = raised(*source.target);
    page.camera_fov = o.fov.value_or(45.0f);
  }
  // A show without an audience line is framed from in front of it.
  if (page.seats.empty()) page.seats.push_back({"audience", std::nullopt, {}});
  // Each seat framed here, as a picture of each aspect is framed by the desktop.
  const hokuva::show_bounds_t bounds = show.bounds();
  for (hokuva::web_seat_t& seat : page.seats) {
    for (double aspect : hokuva::web_page_aspects) {
      const std::optional<libgr::position3_t> eye =
          seat.eye ? std::optional<libgr::position3_t>(raised(*seat.eye)) : std::nullopt;
      const hokuva::camera_t c = hokuva::camera_t::audience(bounds, aspect, o.fov, eye);
      seat.views.push_back({aspect, c.eye(), c.target(), o.fov.value_or(c.fov())});
    }
  }
  page.start_audience = o.camera == hokuva::camera_preset_t::audience;
  page.spatial_sound = o.sound_model == sound_model_t::spatial;
  page.wind_x = o.site.wind_x;
  page.wind_y = o.site.wind_y;
  // The music and the sound of launches and bursts go in as Opus: a few
  // hundred kilobytes where a WAVE file would take tens of megabytes.
  if (!o.music.empty()) {
    if (!hokuva_media::encode_opus_track(o.music, o.opus_rate, page.music, reason))
      return reason.empty() ? 1 : fail(o.music, reason);
    page.music_start = o.music_offset;
  }
  if (const std::string sound = find_sound(o.sound); !sound.empty()) {
    if (!hokuva_media::encode_opus_track(sound, 64, page.sound, reason)) return reason.empty() ? 1 : fail(sound, reason);
  }
  libutils::output_file_t out;
  if (!out.open(o.out)) return fail(o.out, out.reason());
  if (!out.write(hokuva::web_page_html(page)) || !out.commit()) return fail(o.out, out.reason());
  return 0;
}

}  // namespace hokuva_render

/*
 * Takes one render from its options to an exit status. The show is opened first, a script's
 * settings fill in what the command line left open, and the output is checked before anything is
 * drawn. Web pages and timecode soundtracks then take their own branches; pictures go from a frame
 * producer on the calling thread through a short queue to an encoder thread that writes them.
 * After the frame loop, a failure or an interrupt abandons the output, and only a clean run
 * reaches the writer's finish.
 */
#include "render.h"

#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

#include "frame_writer.h"
#include "libutils/error.h"
#include "libutils/output_file.h"
#include "parallel_frames.h"
#include "progress.h"
#include "show_input.h"
#include "sound_file.h"
#include "soundtrack.h"
#include "temp_file.h"
#include "timecode_track.h"
#include "view.h"
#include "web_page_output.h"

namespace hokuva_render {

namespace {

// The effect sound, the music's start, the timecode and the encoder settings all use this rate, so
// their sample positions agree.
constexpr int s_sample_rate = 48000;
// The most frames one render draws: a day at 115 fps, and far beyond what
// anyone waits for; counts are checked in floating point before they are
// made whole numbers, so no count can overflow.
constexpr double s_most_frames = 10.0 * 1000 * 1000;
const char* const s_too_many = "more than ten million frames asked for";
// Frames waiting for the encoder; each is a whole picture in memory.
constexpr std::size_t s_queue_frames = 4;

int fail(const std::string& what, const std::string& reason) {
  libutils::report_line("hokuva-render: " + what + ": " + reason);
  return 1;
}

std::string size_text(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// Gathers the audio of a video: effect sound, optional music, voices and optional timecode. On
// false, `what` names the culprit for the error line; an empty `what` means the error has already
// been written.
bool make_track(const options_t& options, const plan_t& plan, const hokuva::playable_show_t& show,
                double lead_in, std::unique_ptr<soundtrack_t>& track, std::string& what, std::string& reason) {
  const std::string path = find_sound(options.sound);
  if (path.empty()) {
    what = "reverb.wav";
    reason = "not found beside the program nor in a data folder (give --sound FILE)";
    return false;
  }
  std::vector<float> sound;
  if (!load_sound(path, s_sample_rate, sound, reason)) {
    what = path;
    return false;
  }
  std::unique_ptr<music_feed_t> music;
  if (!options.music.empty()) {
    auto decoder = std::make_unique<hokuva_media::soundtrack_t>();
    // The decoder names the file and its fault on standard error itself.
    if (!decoder->open(options.music)) {
      what.clear();
      return false;
    }
    // The sample at which the music begins, counted from the track's start. An offset of 2 s in a
    // plan from 5 s gives -144000, and music_feed_t decodes and drops that many; before a positive
    // start it fills in silence.
    const long long start = std::llround((options.music_offset - plan.from) * s_sample_rate);
    music = std::make_unique<music_feed_t>(std::move(decoder), start);
  }
  std::vector<voice_t> voices;
  if (options.sound_model == sound_model_t::spatial) {
    const hokuva::camera_t camera = render_camera(options, show, plan.width, plan.height);
    voices = spatial_voices(show, camera.eye(), camera.target());
  } else {
    voices = plain_voices(show);
  }
  // Multiplied before dividing, so only the final result is cut to a whole sample: 10 frames at 30
  // fps give 16000.
  const std::size_t frames = static_cast<std::size_t>(plan.frames) * s_sample_rate / plan.fps;
  track = std::make_unique<soundtrack_t>(std::move(sound), std::move(voices), plan.from, frames, s_sample_rate,
                                         std::move(music));
  if (options.timecode) {
    // The code counts from the plan's start plus the lead-in, so a render from mid-show carries
    // the timecode of that place.
    auto code = std::make_unique<ltc_feed_t>(s_sample_rate, *options.timecode, lead_in + plan.from);
    if (!code->valid()) {
      what = "--timecode";
      reason = "the timecode encoder could not be made";
      return false;
    }
    track->put_timecode_right(std::move(code));
  }
  return true;
}

// Found before the first frame, not when the last is renamed onto it.
bool out_is_a_folder(output_kind_t kind, const std::string& out) {
  std::error_code ignored;
  if (kind == output_kind_t::discard) return false;
  if (kind != output_kind_t::sequence) return std::filesystem::is_directory(out, ignored);
  return std::filesystem::is_directory(written_path(sequence_name(out, 0)), ignored);
}

// What is wrong with writing the output at out: a FIFO or a device (the
// render writes whole files only, under a temporary name first), or one of
// the files the render reads; empty when nothing is.
std::string output_problem(output_kind_t kind, const std::string& out, const options_t& o,
                           const show_source_t& source) {
  if (kind == output_kind_t::discard) return {};
  const std::string first = kind == output_kind_t::sequence ? written_path(sequence_name(out, 0)) : out;
  struct stat st{};
  // stat follows links, so a link to a device is caught too. A name that does not exist yet
  // passes, and so does a folder, which out_is_a_folder reports.
  if (::stat(first.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
    return std::string(S_ISFIFO(st.st_mode) ? "is a FIFO" : "is a device") +
           ", not a regular file: hokuva-render writes files, not streams";
  const std::pair<const std::string*, const char*> inputs[] = {
      {&o.show, "the show"}, {&o.music, "the music"}, {&o.sound, "the sound"}};
  // `o` already holds a script's own music when --music was not given, so that file is compared as
  // well.
  for (const auto& [input, what] : inputs)
    if (libutils::same_file(first, *input))
      return std::string("is ") + what + ", which this render reads: give the output another name";
  for (const std::string& file : source.read)
    if (libutils::same_file(first, file))
      return "is an effect file or the .beats file of the script, which this render reads: give the output another name";
  return {};
}

}  // namespace

// In a still with trails the last drawn frame is `at` itself and the earlier ones lie on the grid.
// With from 0, at 1.01 and 30 fps, frames 0 to 30 show i / 30 and frame 31 shows 1.01.
float frame_time(const plan_t& plan, long i) {
  if (plan.kind == output_kind_t::still) {
    if (plan.still_with_history && i + 1 < drawn_frames(plan))
      return static_cast<float>(plan.from + static_cast<double>(i) / plan.fps);
    return static_cast<float>(plan.at);
  }
  return static_cast<float>(plan.from + static_cast<double>(i) / plan.fps);
}

long drawn_frames(const plan_t& plan) {
  if (!plan.still_with_history) return plan.frames;
  // Every frame before `at` on the frame grid, then `at` itself.
  return static_cast<long>(std::ceil((plan.at - plan.from) * plan.fps)) + 1;
}

// Takes the frame count from the options or, where no end is given, from a search of the show. The
// plan is reset first, so nothing of an earlier one survives; after false it is only partly filled
// in.
bool make_plan(const options_t& o, output_kind_t kind, hokuva::playable_show_t& show, plan_t& plan,
               std::string& message) {
  plan = plan_t{};
  plan.kind = kind;
  plan.fps = o.fps;
  plan.width = o.width;
  plan.height = o.height;
  if (kind == output_kind_t::video) {
    plan.width += plan.width % 2;
    plan.height += plan.height % 2;
  }
  if (kind == output_kind_t::still) {
    plan.at = *o.at;
    plan.frames = 1;
    // A still at time 0 has no earlier frames to leave trails, so one frame is enough.
    plan.still_with_history = o.trails && plan.at > 0.0;
    // The negated <= refuses a NaN as well, before drawn_frames casts the same value to a whole
    // number.
    if (plan.still_with_history && !(std::ceil((plan.at - plan.from) * plan.fps) + 1 <= s_most_frames)) {
      message = s_too_many;
      return false;
    }
    return true;
  }
  plan.from = o.from.value_or(0.0);
  // Without --to the plan ends one frame after the last visible one, so that frame is kept: last
  // seen at 2.0 s with 30 fps gives 61 / 30, hence 61 frames, the last at 60 / 30.
  const double to = o.to ? *o.to : last_visible_time(show, plan.from, plan.fps) + 1.0 / plan.fps;
  // Frames strictly before `to`, at least one.
  const double span = std::ceil((to - plan.from) * plan.fps - 1e-9);
  if (!(span <= s_most_frames)) {
    message = s_too_many;
    return false;
  }
  plan.frames = std::max(1L, static_cast<long>(span));
  return true;
}

bool make_plan(const options_t& o, output_kind_t kind, const std::vector<hokuva::firework_t>& show, plan_t& plan,
               std::string& message) {
  std::vector<hokuva::firework_t> copy = show;
  hokuva::fixed_show_t fixed(copy);
  return make_plan(o, kind, fixed, plan, message);
}

int run_render(const options_t& given) {
  hokuva::opened_show_t loaded;
  std::string reason;
  // An empty reason means a script's errors have already been written, so no second line is added.
  if (!hokuva::open_show(given.show, loaded, reason)) return reason.empty() ? 1 : fail(given.show, reason);
  const show_source_t source = source_of(loaded);
  // A script's music plays with it unless --music says otherwise.
  options_t o = given;
  if (o.music.empty() && !source.music.empty()) {
    o.music = source.music;
    // The start time belongs to the script's own music, so the two are taken together or not at
    // all.
    o.music_offset = source.music_start;
  }
  // A script is seen at night from the audience, unless it or the command line says otherwise.
  if (source.script && !o.look_given) o.look = "night";
  o.site = source.site;
  o.audience_eye = source.audience_eye;
  if (source.script && !o.camera_given) {
    o.camera = hokuva::camera_preset_t::audience;
    o.eye = source.eye;
    o.target = source.target;
  }
  if (loaded.empty()) return fail(o.show, hokuva::nothing_to_show_reason(loaded));
  hokuva::playable_show_t& show = *loaded.play;
  const std::optional<output_kind_t> kind = output_kind(o, reason);
  if (!kind) return fail("OUT", reason);
  // A link is written through, as any program writing a file does.
  const std::string out = *kind == output_kind_t::sequence ? o.out : written_path(o.out);
  if (out_is_a_folder(*kind, out)) return fail(o.out, "is a folder");
  if (const std::string problem = output_problem(*kind, out, o, source); !problem.empty()) return fail(o.out, problem);
  if (*kind == output_kind_t::web_page) return write_web_page(o, show, source);
  plan_t plan;
  if (!make_plan(o, *kind, show, plan, reason)) return fail("plan", reason);
  if ((plan.width != o.width || plan.height != o.height) && !o.quiet) {
    libutils::report_line("hokuva-render: " + size_text(o.width, o.height) + " rounded up to " +
                          size_text(plan.width, plan.height) + " (yuv420p needs even sizes)");
  }
  // Asked now, so that an output that cannot be written ends the render before any frame is drawn.
  if (*kind != output_kind_t::discard && !can_write_beside(out, reason)) return fail(o.out, reason);
  if (*kind == output_kind_t::timecode) {
    timecode_soundtrack_t track{o.music, o.music_offset, o.timecode.value_or(source.timecode_fps), source.lead_in,
                                static_cast<double>(plan.frames) / plan.fps, !o.to};
    double covered = 0.0;
    if (!write_timecode_soundtrack(track, out, covered)) return 1;
    if (!o.quiet) {
      std::ostringstream line;
      line << o.out << ": " << track.lead_in << " s of lead-in and " << covered << " s of show with timecode at "
           << track.fps << " fps";
      libutils::report_line(line.str());
    }
    return 0;
  }

  std::unique_ptr<frame_writer_t> writer;
  if (*kind == output_kind_t::video) {
    std::unique_ptr<soundtrack_t> track;
    std::string what;
    if (!make_track(o, plan, show, source.lead_in, track, what, reason)) {
      if (what.empty()) return 1;
      return fail(what, reason);
    }
    hokuva_media::video_settings_t settings;
    // The container follows the name as given, not the target of a link.
    settings.container = *hokuva_media::container_for(o.out);
    settings.width = plan.width;
    settings.height = plan.height;
    settings.fps = plan.fps;
    settings.crf = o.crf;
    settings.sample_rate = s_sample_rate;
    writer = make_video_writer(out, settings, std::move(track));
  } else if (*kind == output_kind_t::discard) {
    writer = make_discarding_writer();
  } else {
    writer = make_png_writer(out, *kind == output_kind_t::sequence, plan.width, plan.height);
  }

  catch_interrupts();
  // The drawing processes start before this one has any thread or context.
  const int jobs = drawing_jobs(o, plan);
  std::unique_ptr<frame_producer_t> producer = make_frame_producer(o, plan, show, jobs);
  if (!producer->start(reason)) return fail("OpenGL", reason);
  // Up to here no encoder thread exists, so these early returns have nothing to join.
  if (!writer->open(reason)) return fail(writer->current_name(), reason);

  frame_queue_t queue(s_queue_frames);
  std::atomic<long> written{0};
  std::atomic<bool> failed{false};
  // A plain string, unlike the atomics above: the encoder sets it, and this thread reads it only
  // after the join.
  std::string failure;
  std::thread encoder([&] {
    // After a failure or an interrupt the loop goes on popping without writing, so the queue
    // empties and the pixel buffers go back for reuse.
    while (std::optional<frame_t> frame = queue.pop()) {
      // After an interrupt the frames still queued are not worth writing.
      if (!failed && !interrupted() && !writer->write(*frame, failure)) {
        failed = true;
        queue.close();
      }
      queue.recycle(std::move(frame->pixels));
      ++written;
    }
  });

  progress_t progress(plan.frames, o.quiet);
  const long drawn = drawn_frames(plan);
  std::string drawing_failure;
  // The loop has no frame count of its own: the producer ends it by returning false, and text in
  // drawing_failure then tells a fault from the normal end.
  for (long i = 0; !failed && !interrupted(); ++i) {
    std::vector<unsigned char> pixels = queue.spare();
    if (!producer->next(pixels, drawing_failure)) break;
    if (!queue.push(frame_t{i, std::move(pixels)})) break;
    // Shows the frames the encoder has dealt with, not those drawn, which run ahead of it.
    progress.update(written);
  }
  // The order matters: closing the queue lets the encoder's loop end, and only after the join may
  // this thread read `failure` and use the writer again.
  queue.close();
  encoder.join();
  producer.reset();
  progress.update(written);

  // Looked at before the drawing and the interrupt, since a failed write is itself a reason for
  // the loop to have stopped early.
  if (failed) {
    progress.interrupt();
    writer->abandon();
    return fail(writer->current_name(), failure);
  }
  if (!drawing_failure.empty()) {
    progress.interrupt();
    writer->abandon();
    return fail("OpenGL", drawing_failure);
  }
  if (interrupted()) {
    progress.interrupt();
    writer->abandon();
    return fail(o.out, "interrupted; nothing was replaced");
  }
  if (!writer->finish(reason)) {
    progress.interrupt();
    writer->abandon();
    return fail(o.out, reason);
  }
  const double seconds = progress.seconds();
  char summary[512];
  if (plan.kind == output_kind_t::still) {
    std::snprintf(summary, sizeof summary, "%s: %s at show time %g s in %.1f s", o.out.c_str(),
                  size_text(plan.width, plan.height).c_str(), plan.at, seconds);
  } else {
    // The rate is taken from the frames drawn, and is given as 0 when no time was measured.
    std::snprintf(summary, sizeof summary, "%s: %ld frame%s %s at %d fps (%.2f s of show) in %.1f s, %.1f frames/s",
                  o.out.c_str(), plan.frames, plan.frames == 1 ? "" : "s", size_text(plan.width, plan.height).c_str(), plan.fps,
                  static_cast<double>(plan.frames) / plan.fps, seconds,
                  seconds > 0 ? static_cast<double>(drawn) / seconds : 0.0);
  }
  progress.finish(summary);
  return 0;
}

}  // namespace hokuva_render

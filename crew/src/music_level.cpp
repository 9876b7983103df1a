/*
 * Reduces the show's music to a lowest and a highest level per equal slice of the show's length.
 * Both lists are cleared first and stay empty if there is no readable music, no duration or no
 * buckets.
 */
#include "hokuva/crew/music_level.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "hokuva_media/soundtrack.h"

namespace hokuva {

void add_music_level(crew_plan_t& plan, size_t buckets) {
  plan.m_wave_min.clear();
  plan.m_wave_max.clear();
  const crew_show_t& show = plan.m_show;
  std::error_code ignored;
  if (show.m_music_path.empty() || show.m_duration_s <= 0 || buckets == 0 ||
      !std::filesystem::is_regular_file(show.m_music_path, ignored))
    return;
  hokuva_media::soundtrack_t music;
  if (!music.open(show.m_music_path)) return;
  // Starting from 0 keeps lo at or below 0 and hi at or above it; slices without music stay flat.
  std::vector<float> lo(buckets, 0.0f), hi(buckets, 0.0f);
  constexpr size_t k_chunk = 4096;
  std::vector<float> frames(k_chunk * hokuva_media::soundtrack_t::channels);
  const double seconds_per_bucket = show.m_duration_s / static_cast<double>(buckets);
  size_t done = 0;
  bool past_the_end = false;
  for (size_t got; !past_the_end && (got = music.read(frames.data(), k_chunk)) > 0; done += got) {
    for (size_t i = 0; i < got && !past_the_end; ++i) {
      const double t = show.m_music_start_s + static_cast<double>(done + i) / hokuva_media::soundtrack_t::rate;
      // With slices of 0.5 s, t = 1.7 falls in bucket 3, and t = -0.2 gives -1, before the show,
      // and is skipped.
      const double at = std::floor(t / seconds_per_bucket);
      if (at < 0) continue;
      past_the_end = at >= static_cast<double>(buckets);
      if (past_the_end) break;
      const size_t b = static_cast<size_t>(at);
      const float v = 0.5f * (frames[2 * i] + frames[2 * i + 1]);
      lo[b] = std::min(lo[b], v);
      hi[b] = std::max(hi[b], v);
    }
  }
  plan.m_wave_min = std::move(lo);
  plan.m_wave_max = std::move(hi);
}

}  // namespace hokuva

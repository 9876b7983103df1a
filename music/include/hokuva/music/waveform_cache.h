#pragma once
// A soundtrack's waveform summary kept beside its script (NAME.wave), so
// that opening a script again does not decode the whole track: it is worked
// out again only when the music changes (its size or hashed blocks).
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "hokuva/music/waveform.h"

namespace hokuva {

using waveform_summariser_t =
    std::function<bool(const std::string& music, std::size_t buckets, std::vector<waveform_bucket_t>& out)>;

// "x.show.wave" beside "x.show.toml".
std::string waveform_path_for(const std::string& script_path);

// The summary from cache_path when it was made from this music with this
// many buckets, else summarised (through `summarise`, the seam the tests
// count) and written there. A cache that cannot be written is no error.
bool load_or_summarise_waveform(const std::string& music, const std::string& cache_path, std::size_t buckets,
                                std::vector<waveform_bucket_t>& out,
                                const waveform_summariser_t& summarise = summarise_waveform);

}  // namespace hokuva

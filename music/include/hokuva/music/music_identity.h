// Telling whether a music file is still the one a beat map was made from.
#pragma once
#include <string>

#include "hokuva/music/beat_map.h"

namespace hokuva {

// Size, modification time and a hash of the file's first, middle and last
// blocks; false after one line on the standard error stream.
bool identify_music(const std::string& path, music_identity_t& identity);
// The same music: the same size and the same bytes in the hashed blocks. The
// modification time alone does not count, so a copied or touched file keeps
// its beat map.
bool same_music(const music_identity_t& a, const music_identity_t& b);

}  // namespace hokuva

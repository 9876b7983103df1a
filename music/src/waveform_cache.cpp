/*
 * Keeps a waveform summary in a text file so that music need not be decoded again. The music's
 * identity is computed first; a cache that matches its size, hash and bucket count is used, and
 * otherwise the supplied summariser runs and its result is stored. A missing, damaged or outdated
 * cache is not an error but simply leads to a new summary.
 */
#include "hokuva/music/waveform_cache.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hokuva/music/music_identity.h"
#include "libutils/output_file.h"
#include "libutils/regular_file.h"

namespace hokuva {

namespace {

constexpr const char* s_magic = "hokuva-wave 1";

// The cached buckets, when the file is whole and names this music.
bool read_cache(const std::string& path, const music_identity_t& music, std::size_t buckets,
                std::vector<waveform_bucket_t>& out) {
  std::string whole, reason;
  if (!libutils::read_regular_file(path, libutils::waveform_file, whole, reason)) return false;
  std::istringstream in(whole);
  std::string magic, size_word, hash_word, buckets_word;
  std::uint64_t size = 0, hash = 0;
  std::size_t count = 0;
  if (!std::getline(in, magic) || magic != s_magic) return false;
  if (!(in >> size_word >> size >> hash_word >> hash >> buckets_word >> count)) return false;
  if (size_word != "size" || hash_word != "hash" || buckets_word != "buckets") return false;
  // Starts as a copy because the file stores only size and hash, the two fields same_music
  // compares.
  music_identity_t cached = music;
  cached.size = size;
  cached.hash = hash;
  // The count is compared before the vector is allocated, so a damaged file cannot ask for a huge
  // one.
  if (!same_music(cached, music) || count != buckets) return false;
  std::vector<waveform_bucket_t> read(count);
  for (waveform_bucket_t& b : read)
    if (!(in >> b.low >> b.high >> b.rms)) return false;
  // Handed over only when all buckets were read, so a truncated file leaves the output untouched.
  out = std::move(read);
  return true;
}

void write_cache(const std::string& path, const music_identity_t& music, const std::vector<waveform_bucket_t>& w) {
  std::ostringstream text;
  text << s_magic << "\nsize " << music.size << " hash " << music.hash << " buckets " << w.size() << '\n';
  // Nine significant digits are enough for a float to read back as exactly the same value.
  text.precision(9);
  for (const waveform_bucket_t& b : w) text << b.low << ' ' << b.high << ' ' << b.rms << '\n';
  // Written beside and renamed, so a reader never sees half a file; a cache
  // that cannot be written is made again next time.
  std::string ignored;
  libutils::write_output_file(path, text.str(), ignored);
}

}  // namespace

std::string waveform_path_for(const std::string& script_path) {
  // Puts the cache beside the script: "show.txt" gives "show.wave", and a name without an
  // extension gains one.
  return std::filesystem::path(script_path).replace_extension(".wave").string();
}

bool load_or_summarise_waveform(const std::string& music, const std::string& cache_path, std::size_t buckets,
                                std::vector<waveform_bucket_t>& out, const waveform_summariser_t& summarise) {
  music_identity_t identity;
  // Music that cannot be identified fails here, even where a cache exists.
  if (!identify_music(music, identity)) return false;
  if (read_cache(cache_path, identity, buckets, out)) return true;
  if (!summarise(music, buckets, out)) return false;
  // The outcome of writing is not checked: the summary is already in the output, so the call
  // succeeds either way.
  write_cache(cache_path, identity, out);
  return true;
}

}  // namespace hokuva

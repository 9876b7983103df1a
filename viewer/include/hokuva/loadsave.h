#pragma once
// Show files: plain text, one value per line, CR LF line ends.
#include <cstdint>
#include <vector>

#include "hokuva/firework.h"

namespace hokuva {

// Writes the show to path, replacing any file there; false when the file
// cannot be opened for writing or a line cannot be written.
bool save(const char* path, const std::vector<firework_t>& show);

// Reads path into show. False when the file cannot be opened or read at all
// (show is left untouched) or ends or fails before its last expected line
// (show keeps what was read). Lists grow only as records are read, so a
// count larger than the file can hold ends the read early instead of
// allocating for it.
bool load(const char* path, std::vector<firework_t>& show);

// A count line as strtoul with base 0 reads it into 32 bits: above
// 4294967295 it is 4294967295, a minus sign negates modulo 2^32.
std::uint32_t readcount(const char* line);
// A number line as strtod reads it in the classic locale, rounded to float.
float readnumber(const char* line);

}  // namespace hokuva

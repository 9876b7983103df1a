#pragma once
// The TOML parser nests once per dotted key part, array and inline table,
// on the stack: a text nested tens of thousands deep would overflow it, so
// the nesting is measured before the text is parsed.
#include <cstddef>
#include <string>
#include <string_view>

#include "script_document.h"

namespace hokuva {

// The deepest a script or an effect file may nest: dotted key parts,
// arrays and inline tables counted together.
inline constexpr std::size_t max_toml_nesting = 100;

// True when no key or value of text nests deeper than max_toml_nesting;
// otherwise false with the place where it first does.
bool toml_nesting_fits(std::string_view text, place_t& where);

// The error to report there.
std::string toml_nesting_message();

}  // namespace hokuva

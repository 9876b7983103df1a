#pragma once
// The TOML reader's own wording of a syntax error, put as a designer reads it.
#include <string>
#include <string_view>

namespace hokuva {

// "Error while parsing table header: expected ']', saw '\n'" becomes
// "not valid TOML in a table header: expected ']', found the end of the line".
std::string toml_syntax_message(std::string_view description);

}  // namespace hokuva

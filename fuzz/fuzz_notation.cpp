// The typed text notation: every reader takes any text. The first byte
// picks the reader, the rest is the stream it reads values from until it
// fails; a value read is written and must read back (but for the no-type
// value an unknown tag gives).
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>

#include "fuzz_input.h"
#include "libgr/libgr.h"
#include "notation_samples.h"

namespace {

using values_t = decltype(notation_samples::all());
constexpr std::size_t value_types = std::tuple_size_v<values_t>;

template <class T>
void read_all(const std::string& text) {
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  for (int i = 0; i < 64; ++i) {
    T value{};
    if (!(in >> value)) return;
    // An unknown tag reads as no type, which writes as nothing.
    if constexpr (std::is_same_v<T, libgr::mtype_reader>) {
      if (value.m_type == libgr::mtype_none) continue;
    } else if constexpr (std::is_same_v<T, libgr::e_mtype_t>) {
      if (value == libgr::mtype_none) continue;
    }
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    std::istringstream back(out.str());
    back.imbue(std::locale::classic());
    T again{};
    if (!(back >> again)) fuzz::fault("a value read does not read back once written");
  }
}

template <std::size_t... I>
void read_as(std::size_t which, const std::string& text, std::index_sequence<I...>) {
  ((which == I ? read_all<std::tuple_element_t<I, values_t>>(text) : void()), ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t which = data[0] % (value_types + 2);
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (which < value_types)
    read_as(which, text, std::make_index_sequence<value_types>());
  else if (which == value_types)
    read_all<libgr::mtype_reader>(text);
  else
    read_all<libgr::e_mtype_t>(text);
  return 0;
}

// The product list reader takes any text: a clean list gives products each
// with a part number of its own and the place it was listed; a broken one
// gives no product and at least one located error.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "hokuva/script/product_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<hokuva::product_t> products;
  std::vector<hokuva::script_diagnostic_t> errors;
  const bool ok = hokuva::read_product_list(text, "fuzz.csv", products, errors);
  if (!ok) {
    if (!products.empty()) fuzz::fault("a broken list gave products");
    if (errors.empty()) fuzz::fault("a broken list gave no error");
    for (const auto& e : errors)
      if (e.file != "fuzz.csv" || e.message.empty()) fuzz::fault("an error without its file or message");
    return 0;
  }
  if (!errors.empty()) fuzz::fault("a clean list gave an error");
  std::set<std::string> parts;
  unsigned last = 0;
  for (const hokuva::product_t& p : products) {
    if (p.part_number.empty()) fuzz::fault("a product without a part number");
    if (!parts.insert(p.part_number).second) fuzz::fault("a part number listed twice");
    if (p.line <= last || p.shots < 1) fuzz::fault("a product out of order or without shots");
    last = p.line;
  }
  return 0;
}

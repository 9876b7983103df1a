#pragma once
// A cue that names a product by part number: the product list looked up,
// and the cue made into one of the library effect the product maps to,
// with the product's calibre, colours, lift and shots.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hokuva/script/effect_library.h"
#include "hokuva/script/product.h"
#include "script_document.h"

namespace hokuva {

// The lists of one script, read the first time a cue names a product.
class product_catalogue_t {
 public:
  explicit product_catalogue_t(std::string script_path) : m_script(std::move(script_path)) {}
  // The product of that part number, or nullptr with an error in `d`.
  const product_t* find(const placed_t<std::string>& part_number, diagnostics_t& d);

 private:
  std::string m_script;
  std::optional<std::vector<product_t>> m_products;
  // Part number to its first listing.
  std::unordered_map<std::string, std::size_t> m_index;
  std::vector<std::string> m_paths;
  bool m_ok = true;
};

// The library effect a product shows: its effect column, else the longest
// effect name that is a word of its name, else of its description
// ("Red Peony 75 mm" -> "peony"). Empty when none is.
std::string product_effect(const product_t& product, const effect_set_t& effects);

// `written` as a cue of the product's effect: the product's calibre,
// colours, lift (of a shell), shots and the interval its duration spreads
// them over (of a cake or a candle) given as if at the cue's `product`
// key. A cue that also sets one of these is an error: they are the
// product's. False, with the errors in `d`, when the cue cannot be made.
bool cue_of_product(const cue_document_t& written, const product_t& product, const effect_set_t& effects,
                    diagnostics_t& d, cue_document_t& out);

}  // namespace hokuva

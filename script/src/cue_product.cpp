/*
 * Turns a cue that names a product into an ordinary cue of a library effect. The catalogue's
 * `find` comes first and yields the product; `cue_of_product` then picks the effect through
 * `product_effect` and writes the product's values into a copy of the cue. Problems go to the
 * caller's diagnostics, placed at the cue's own keys or, when the product has no usable effect, at
 * its row in the product list.
 */
#include "cue_product.h"

#include <algorithm>
#include <cctype>

#include "hokuva/script/product_list.h"
#include "nearest_name.h"

namespace hokuva {

namespace {

// Lower case, with every run of other characters one space, padded by one.
std::string words_of(const std::string& text) {
  // The leading space keeps `out.back()` valid from the start and, with the closing one, lets a
  // plain substring search match whole words only: " rain " isn't found in " train ".
  std::string out = " ";
  for (char c : text) {
    // `isalnum` and `tolower` are undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u))
      out += static_cast<char>(std::tolower(u));
    else if (out.back() != ' ')
      out += ' ';
  }
  if (out.back() != ' ') out += ' ';
  return out;
}

std::string listed_at(const product_t& p) {
  return "product '" + p.part_number + "' (" + p.file + ":" + std::to_string(p.line) + ")";
}

}  // namespace

const product_t* product_catalogue_t::find(const placed_t<std::string>& part_number, diagnostics_t& d) {
  // Loading happens once, even if it fails, so the lists' errors are reported by the first lookup
  // only. The vector isn't changed afterwards, which keeps the returned pointers and the indices
  // in `m_index` valid.
  if (!m_products) {
    m_products.emplace();
    m_paths = product_list_paths(m_script);
    std::vector<script_diagnostic_t> errors;
    m_ok = read_product_lists(m_script, *m_products, errors);
    for (script_diagnostic_t& e : errors) d.add(std::move(e));
    // `try_emplace` leaves an existing key alone, so the first listing of a repeated part number
    // wins.
    for (std::size_t i = 0; i < m_products->size(); ++i) m_index.try_emplace((*m_products)[i].part_number, i);
  }
  if (!m_ok) return nullptr;  // the list's own errors say why
  if (const auto it = m_index.find(part_number.value); it != m_index.end()) return &(*m_products)[it->second];
  if (m_paths.empty()) {
    d.error(part_number.place, "unknown product '" + part_number.value +
                                   "': no product list found (products.csv beside the script, or "
                                   "$XDG_DATA_HOME/hokuva/products.csv)");
    return nullptr;
  }
  std::vector<std::string> known;
  for (const product_t& p : *m_products) known.push_back(p.part_number);
  const std::string near = nearest_name(part_number.value, known);
  std::string lists;
  for (const std::string& path : m_paths) lists += (lists.empty() ? "" : ", ") + path;
  d.error(part_number.place, "unknown product '" + part_number.value + "'" +
                                 (near.empty() ? "" : " (did you mean '" + near + "'?)") + " in " + lists);
  return nullptr;
}

std::string product_effect(const product_t& product, const effect_set_t& effects) {
  // Returned unchecked: `cue_of_product` finds out whether the library has it.
  if (!product.effect.empty()) return product.effect;
  // A match in the name ends the search, even if the description holds a longer one.
  for (const std::string& text : {product.name, product.description}) {
    const std::string words = words_of(text);
    std::string best;
    for (const std::string& name : effects.names()) {
      const std::string spaced = words_of(name);  // "time_rain" -> " time rain "
      // Also accepts a plural: " comet " is tried as " comets " too.
      const bool found = words.find(spaced) != std::string::npos ||
                         words.find(spaced.substr(0, spaced.size() - 1) + "s ") != std::string::npos;
      if (found && name.size() > best.size()) best = name;
    }
    if (!best.empty()) return best;
  }
  return {};
}

bool cue_of_product(const cue_document_t& written, const product_t& product, const effect_set_t& effects,
                    diagnostics_t& d, cue_document_t& out) {
  out = written;
  const place_t at = written.product->place;
  // Conflicts are gathered rather than returned at once, so one pass reports them all, along with
  // an unknown effect.
  bool ok = true;
  if (written.effect) {
    d.error(written.effect->place, "give 'effect' or 'product', not both: " + listed_at(product) +
                                       " names its own effect");
    ok = false;
  }
  if (written.colours) {
    d.error(written.colours->place, "'colour' comes from " + listed_at(product));
    ok = false;
  }
  for (const auto& [name, value] : written.numbers)
    if (name == "caliber" || name == "lift" || name == "shots") {
      d.error(value.place, "'" + name + "' comes from " + listed_at(product));
      ok = false;
    }
  const std::string effect_name = product_effect(product, effects);
  const effect_def_t* effect = effect_name.empty() ? nullptr : effects.find(effect_name);
  if (!effect) {
    // A separate collector, since this error belongs to the product list's file and not to the
    // script.
    diagnostics_t list(product.file);
    const place_t cell{product.line, product.effect.empty() ? 1u : product.effect_column};
    if (product.effect.empty())
      list.error(cell, "product '" + product.part_number + "': no effect of the library is named in '" +
                           product.name + "'; give it an effect column");
    else
      list.error(cell, "product '" + product.part_number + "': unknown effect '" + product.effect + "'" +
                           suggestion(product.effect, effects.names()));
    d.absorb(list);
    return false;
  }
  // Past here the cue has no caliber, lift or shots of its own, so the appends below can't
  // duplicate a key.
  if (!ok) return false;
  out.effect = placed_t<std::string>{effect->name, at};
  if (product.caliber > 0) out.numbers.emplace_back("caliber", placed_t<double>{product.caliber, at});
  if (!product.colours.empty()) out.colours = placed_t<std::vector<std::string>>{product.colours, at};
  if (product.prefire > 0 && effect->kind == effect_kind_t::aerial)
    out.numbers.emplace_back("lift", placed_t<double>{product.prefire, at});
  if (find_param(*effect, "shots") && product.shots > 1) {
    out.numbers.emplace_back("shots", placed_t<double>{static_cast<double>(product.shots), at});
    // Unlike the shots, an interval set in the cue is allowed and takes precedence.
    const bool interval_given = std::any_of(written.numbers.begin(), written.numbers.end(),
                                            [](const auto& n) { return n.first == "interval"; });
    // The first shot fires at once, so n shots have n - 1 gaps: 10 shots over 18 s give 2 s. The
    // check for more than one shot keeps the divisor above zero.
    if (find_param(*effect, "interval") && !interval_given && product.duration > 0)
      out.numbers.emplace_back("interval", placed_t<double>{product.duration / (product.shots - 1), at});
  }
  return true;
}

}  // namespace hokuva

#pragma once
// A designer's product list: the devices a show fires, with what the crew
// and the paperwork need to know about each (part number, maker, calibre,
// colours, net explosive quantity, hazard class, price). A cue names a
// product by part number instead of an effect.
//
// The list is CSV (UTF-8, comma, LF or CRLF line ends), its first row the
// column names, every later row one product. See hokuva-script(5).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "hokuva/script/product.h"
#include "hokuva/script/script.h"

namespace hokuva {

// Limits of a list that is read at all.
constexpr std::size_t max_product_list_bytes = 8u << 20;
constexpr std::size_t max_product_list_rows = 100000;
constexpr std::size_t max_product_cell_bytes = 1000;

// Reads one list's text; `file` names it in messages. Each error (located
// FILE:LINE:COLUMN) goes to `errors`; products are added to `out` only when
// the whole text is clean.
bool read_product_list(std::string_view text, const std::string& file, std::vector<product_t>& out,
                       std::vector<script_diagnostic_t>& errors);

// The lists a script at `script_path` reads, in order, the first listing a
// part number winning: products.csv beside the script, then
// $XDG_DATA_HOME/hokuva/products.csv (~/.local/share when unset). Files
// that do not exist are left out.
std::vector<std::string> product_list_paths(const std::string& script_path);

// Reads every list of product_list_paths that exists; false on any error.
bool read_product_lists(const std::string& script_path, std::vector<product_t>& out,
                        std::vector<script_diagnostic_t>& errors);

// The product of that part number; nullptr when no list has it.
const product_t* find_product(const std::vector<product_t>& products, std::string_view part_number);

}  // namespace hokuva

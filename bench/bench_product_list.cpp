// Reading a designer's product list: the largest the reader takes (100,000
// products in about 7.5 MB) and a typical one of 500, in memory.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "hokuva/script/product_list.h"

namespace {

// Times read_product_list on CSV text built once in memory, so neither building the text nor the
// disk is in the figures. Each row has its own part number, a quoted description with a comma
// inside and an empty prefire, so the reader meets quoting and gaps as well as plain fields.
std::string product_list(int rows) {
  std::string text = "part_number,maker,name,description,caliber,colours,duration,prefire,shots,"
                     "net_explosive,hazard,price\n";
  for (int i = 0; i < rows; ++i)
    text += "P" + std::to_string(100000 + i) + ",Lantern,Red Peony " + std::to_string(i) +
            ",\"red, then white\",75,red white,3,,1,120,1.3G,14.5\n";
  return text;
}

void BM_ReadProductList(benchmark::State& state) {
  const std::string text = product_list(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // New vectors for each pass, so their growth and release are timed too.
    std::vector<hokuva::product_t> products;
    std::vector<hokuva::script_diagnostic_t> errors;
    if (!hokuva::read_product_list(text, "products.csv", products, errors)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(products.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_ReadProductList)->Arg(500)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

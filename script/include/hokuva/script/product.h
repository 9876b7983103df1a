#pragma once
// What a device is, as a designer's product list gives it (see
// product_list.h): plain data carried from a cue to the firing scripts and
// the paperwork.
#include <string>
#include <vector>

namespace hokuva {

// One product. Numbers the list leaves empty are 0.
struct product_t {
  std::string part_number;
  std::string maker;
  std::string name;
  std::string description;
  // The library effect the preview shows for it.
  std::string effect;
  double caliber = 0.0;  // mm; 0 keeps the effect's own
  // Names or "#rrggbb", in burning order.
  std::vector<std::string> colours;
  double duration = 0.0;  // seconds the effect lasts
  // Lift of a shell or delay of a ground item, seconds; 0: from the calibre.
  double prefire = 0.0;
  unsigned shots = 1;  // a cake's or a candle's shots, 1 for a shell
  double net_explosive = 0.0;  // grams per device
  std::string hazard;  // hazard class, as "1.3G"
  double price = 0.0;  // per device, in the list's currency
  // Where the product was listed, and its effect cell's column.
  std::string file;
  unsigned line = 0, effect_column = 0;
};

}  // namespace hokuva

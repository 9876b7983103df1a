// The inventory: what goes to the site, with its totals per position,
// calibre and hazard class, its net explosive quantity and, when prices are
// known, its cost.
#include <cstdint>
#include <cstdio>
#include <map>
#include <tuple>

#include "report_canvas.h"

namespace hokuva {

namespace {

struct column_t {
  std::string m_name;
  double m_width;
  align_t m_align = align_t::left;
};

// A row may have fewer cells than there are columns; draw_tables leaves the rest blank.
struct table_t {
  std::string m_title;
  std::vector<column_t> m_columns;
  std::vector<std::vector<std::string>> m_rows;
  // Rows from here on are totals, drawn bold under a rule.
  size_t m_totals_from = SIZE_MAX;
};

// The table has no totals until the caller sets m_totals_from.
table_t make_table(const std::string& title, std::vector<column_t> columns) {
  table_t table;
  table.m_title = title;
  table.m_columns = std::move(columns);
  return table;
}

// Tables one below the other, on as many pages as they need; a table cut
// by the end of a page goes on under its title and header again.
void draw_tables(report_canvas_t& canvas, const std::string& page_title, const std::vector<table_t>& tables) {
  const double row = 14;
  // A y of k_page_height means that no page is open yet. The first table therefore calls new_page,
  // which then skips finish_page, and an empty list of tables draws nothing.
  double y = k_page_height;
  auto new_page = [&] {
    if (y < k_page_height) canvas.finish_page();
    canvas.heading(page_title);
    y = k_margin + 16;
  };
  for (const table_t& table : tables) {
    size_t i = 0;
    do {
      // Asks for 42 points, enough for the title, the header and one row, so a title is not left
      // alone at the foot of a page. Right after new_page y is 56, so this does not break the page
      // twice.
      if (y + 3 * row > k_page_bottom) new_page();
      canvas.colour(0, 0, 0);
      y += canvas.text(k_margin, y, table.m_title + (i ? " (continued)" : ""), 11, true) + 2;
      double x = k_margin;
      for (const column_t& c : table.m_columns) {
        canvas.cell(x, y, c.m_name, 9, c.m_width - 6, true, c.m_align);
        x += c.m_width;
      }
      y += row + 1;
      for (; i < table.m_rows.size() && y + row < k_page_bottom; ++i, y += row) {
        const bool total = i >= table.m_totals_from;
        // `x` still holds the right edge left by the header loop, so the rule spans all the
        // columns.
        if (i == table.m_totals_from) {
          canvas.colour(0, 0, 0);
          cairo_set_line_width(canvas.m_cr, 0.6);
          cairo_move_to(canvas.m_cr, k_margin, y);
          cairo_line_to(canvas.m_cr, x, y);
          cairo_stroke(canvas.m_cr);
        }
        canvas.colour(0, 0, 0);
        double cx = k_margin;
        for (size_t c = 0; c < table.m_columns.size(); ++c) {
          canvas.cell(cx, y + 1, c < table.m_rows[i].size() ? table.m_rows[i][c] : "", 9,
                      table.m_columns[c].m_width - 6, total, table.m_columns[c].m_align);
          cx += table.m_columns[c].m_width;
        }
      }
      y += 12;
      // Rows left over mean the page is full. The loop then draws title and header again and goes
      // on from the same `i`.
      if (i < table.m_rows.size()) new_page();
    } while (i < table.m_rows.size());
  }
  if (y < k_page_height) canvas.finish_page();
}

// Three decimals show the quantity to the gram: 1.25 prints as 1.250 kg.
std::string kilograms(double kg) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f kg", kg);
  return text;
}

// What one device of an event holds, as far as the plan knows it.
struct device_facts_t {
  double m_neq_kg = 0;
  std::string m_hazard;
  double m_price = 0;
};

// Products give grams and the tables show kilograms, so 250 becomes 0.25. The pages treat a
// quantity or price of zero as not known.
device_facts_t facts_of(const crew_cue_t& cue) {
  return {cue.m_product.m_net_explosive_g / 1000, cue.m_product.m_hazard_class, cue.m_product.m_price};
}

struct tally_t {
  int m_pins = 0;
  int m_devices = 0;
  double m_neq_kg = 0;
  double m_cost = 0;
  // Called once per firing event, which is one pin however many devices hang on it: a quantity of
  // 3 at 0.2 kg adds 1 pin, 3 devices and 0.6 kg.
  void add(int quantity, const device_facts_t& f) {
    ++m_pins;
    m_devices += quantity;
    m_neq_kg += quantity * f.m_neq_kg;
    m_cost += quantity * f.m_price;
  }
};

}  // namespace

// One pass over the events adds each of them to its product, position, calibre, hazard class and
// the grand total, so the tables agree with each other. The tables are then built from these
// tallies and drawn together at the end.
void draw_inventory_pages(report_canvas_t& canvas, const report_data_t& data) {
  const crew_plan_t& plan = data.m_plan;
  // Effect x calibre -> tally, in the order effects first appear.
  std::vector<std::tuple<std::string, double, std::string, device_facts_t, tally_t>> products;
  // Ordered maps: hazard classes come out sorted by name and calibres from small to large, with
  // items of no calibre first.
  std::map<std::string, tally_t> by_position, by_hazard;
  std::map<double, tally_t> by_calibre;
  tally_t total;
  // These tell "nothing known" from a true zero: without any quantity the totals read "-", and
  // without any price the cost column and cost row are left out.
  bool any_neq = false, any_price = false;
  for (const firing_event_t& e : data.m_events) {
    const crew_cue_t& cue = plan.m_cues[e.m_cue];
    const device_facts_t facts = facts_of(cue);
    any_neq |= facts.m_neq_kg > 0;
    any_price |= facts.m_price > 0;
    const std::string colour = colour_text(cue);
    std::string product = product_text(cue);
    // What the product is, as its maker describes it.
    if (!cue.m_product.m_description.empty()) product += " (" + cue.m_product.m_description + ")";
    bool found = false;
    // Searched in a line to keep the order of first appearance. Text, calibre and colour together
    // make the key, so at most one entry matches; the same shell in two colours gives two rows.
    for (auto& [name, calibre, c, f, tally] : products)
      if (name == product && calibre == e.m_calibre_mm && c == colour) {
        tally.add(e.m_quantity, facts);
        found = true;
      }
    if (!found) {
      // The facts of the first event are kept for the "NEQ each" column; the tally adds up each
      // event's own facts.
      products.emplace_back(product, e.m_calibre_mm, colour, facts, tally_t{});
      std::get<4>(products.back()).add(e.m_quantity, facts);
    }
    by_position[e.m_position].add(e.m_quantity, facts);
    by_calibre[e.m_calibre_mm].add(e.m_quantity, facts);
    by_hazard[facts.m_hazard.empty() ? "not given" : facts.m_hazard].add(e.m_quantity, facts);
    total.add(e.m_quantity, facts);
  }
  auto neq = [&](double kg) { return any_neq ? kilograms(kg) : "-"; };
  auto money = [](double amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", amount);
    return std::string(text);
  };

  std::vector<table_t> tables;
  table_t list = make_table("Product list", {{"Product or effect", 210}, {"Calibre", 96}, {"Colour", 120},
                                             {"Hazard", 50}, {"Devices", 56, align_t::right},
                                             {"NEQ each", 76, align_t::right}, {"NEQ", 76, align_t::right}});
  // Column and cells go together: once the cost column exists, each product row and the total row
  // get one more cell.
  if (any_price) list.m_columns.push_back({"Cost", 80, align_t::right});
  for (const auto& [effect, calibre, colour, facts, tally] : products) {
    list.m_rows.push_back({effect, calibre_text(calibre), colour, facts.m_hazard, std::to_string(tally.m_devices),
                           facts.m_neq_kg > 0 ? kilograms(facts.m_neq_kg) : "-",
                           tally.m_neq_kg > 0 ? kilograms(tally.m_neq_kg) : "-"});
    if (any_price) list.m_rows.back().push_back(tally.m_cost > 0 ? money(tally.m_cost) : "-");
  }
  // Taken before the total is added, so it is the index of the total row itself. The tables below
  // do the same.
  list.m_totals_from = list.m_rows.size();
  list.m_rows.push_back({"Total", "", "", "", std::to_string(total.m_devices), "", neq(total.m_neq_kg)});
  if (any_price) list.m_rows.back().push_back(money(total.m_cost));
  tables.push_back(list);

  const std::vector<column_t> tally_columns = {
      {"", 230}, {"Pins", 60, align_t::right}, {"Devices", 70, align_t::right}, {"NEQ", 90, align_t::right}};
  auto totals_row = [&](const std::string& name, const tally_t& t) {
    return std::vector<std::string>{name, std::to_string(t.m_pins), std::to_string(t.m_devices), neq(t.m_neq_kg)};
  };
  table_t positions = make_table("Totals per position", tally_columns);
  positions.m_columns[0].m_name = "Position";
  // Goes through the plan's positions, not the map, to keep their order. Looking up a position
  // without events creates an empty tally, so it is listed with zeros.
  for (const crew_position_t& p : plan.m_positions)
    positions.m_rows.push_back(totals_row(p.m_name, by_position[p.m_name]));
  positions.m_totals_from = positions.m_rows.size();
  positions.m_rows.push_back(totals_row("Total", total));
  table_t calibres = make_table("Totals per calibre", tally_columns);
  calibres.m_columns[0].m_name = "Calibre";
  for (const auto& [calibre, t] : by_calibre) calibres.m_rows.push_back(totals_row(calibre_text(calibre), t));
  calibres.m_totals_from = calibres.m_rows.size();
  calibres.m_rows.push_back(totals_row("Total", total));
  table_t hazards = make_table("Totals per hazard class", tally_columns);
  hazards.m_columns[0].m_name = "Hazard class";
  for (const auto& [hazard, t] : by_hazard) hazards.m_rows.push_back(totals_row(hazard, t));
  hazards.m_totals_from = hazards.m_rows.size();
  hazards.m_rows.push_back(totals_row("Total", total));
  tables.push_back(positions);
  tables.push_back(calibres);
  tables.push_back(hazards);
  table_t net = make_table("Net explosive quantity", {{"", 340}, {"", 150, align_t::right}});
  net.m_rows.push_back({"Total net explosive quantity",
                        any_neq ? kilograms(total.m_neq_kg) : "not known (no product gives it)"});
  // Counts devices, not pins. The row appears only when some other product gives a quantity;
  // otherwise the row above already says that none is known.
  int unknown = 0;
  for (const firing_event_t& e : data.m_events)
    if (facts_of(plan.m_cues[e.m_cue]).m_neq_kg <= 0) unknown += e.m_quantity;
  if (any_neq && unknown > 0)
    net.m_rows.push_back({"Devices of no known net explosive quantity (not counted)", std::to_string(unknown)});
  if (any_price) net.m_rows.push_back({"Total cost", money(total.m_cost)});
  tables.push_back(net);
  draw_tables(canvas, "Inventory", tables);
}

}  // namespace hokuva

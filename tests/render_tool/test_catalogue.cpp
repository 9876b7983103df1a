// The effect catalogue: its cells and their fullest moments, and the contact
// sheet hokuva-render --catalogue writes, against a golden picture.
#include <algorithm>
#include <cstdlib>

#include "catalogue_cells.h"
#include "contact_sheet.h"
#include "hokuva/script/effect_library.h"
#include "hokuva/show/evaluate.h"
#include "render_tool_support.h"

namespace {

using namespace render_tool_test;

// Small, so the whole library draws quickly.
constexpr int s_cell_width = 64, s_cell_height = 48;
// Channels may differ this much from the golden picture: the look may be
// retuned in small ways without every catalogue change being a failure.
constexpr int s_channel_tolerance = 24;

// Lies in the source tree, not in the test's folder, so an updating run changes the sources.
fs::path golden_path() { return fs::path(HOKUVA_SOURCE_DIR) / "tests/render_tool/expected/catalogue-64x48.png"; }

// The name is relative to `dir`, where the program runs. Quiet mode matters to the golden test,
// which expects both output streams to be empty.
run_t render_catalogue(const fs::path& dir, const std::string& name) {
  return render(dir, {"--catalogue", name, "--size", std::to_string(s_cell_width) + "x" + std::to_string(s_cell_height),
                      "--quiet"});
}

// Works on a copy, so the caller's show stays as it was whatever the evaluator does with its
// argument. A fresh evaluator goes straight to `t`, without the frames before it.
std::vector<hokuva::primitive_t> points_at(const std::vector<hokuva::firework_t>& show, double t) {
  std::vector<hokuva::firework_t> copy = show;
  hokuva::evaluator_t evaluator;
  evaluator.set_threads(1);
  evaluator.reset(copy);
  std::vector<hokuva::primitive_t> points;
  evaluator.evaluate(copy, static_cast<float>(t), points);
  return points;
}

// The box's diagonal is the square root of the summed squares of its sides: 9 + 16 + 144 = 169
// gives 13, and the point inside the box changes nothing. In the last case the point at x = 100
// has no light; leaving it out keeps the box at 3 by 4 and the spread at 5.
TEST(CatalogueCells, PointSpreadIsTheDiagonalOfTheVisiblePointsBox) {
  auto point = [](float x, float y, float z, float light) {
    return hokuva::primitive_t{{x, y, z}, 1.0f, {light, light, light, 1.0f}};
  };
  struct case_t {
    const char* name;
    std::vector<hokuva::primitive_t> points;
    double spread;
  };
  const case_t cases[] = {
      {"none", {}, 0.0},
      {"one point", {point(5, 5, 5, 1)}, 0.0},
      {"a 3-4-12 box", {point(0, 0, 0, 1), point(3, 4, 12, 1), point(1, 1, 1, 1)}, 13.0},
      {"a faded point does not count", {point(0, 0, 0, 1), point(3, 4, 0, 1), point(100, 0, 0, 0)}, 5.0},
  };
  for (const case_t& c : cases) EXPECT_DOUBLE_EQ(hokuva_render::point_spread(c.points), c.spread) << c.name;
}

TEST(CatalogueCells, EveryEffectIsDrawnWhenItsStarsReachFurthest) {
  std::vector<hokuva_render::catalogue_cell_t> cells;
  std::string reason;
  ASSERT_TRUE(hokuva_render::make_catalogue_cells(cells, reason)) << reason;
  const auto& library = hokuva::effect_library();
  // Cells follow the library one to one and in its order, which lets the loop below use one index
  // for both.
  ASSERT_EQ(cells.size(), library.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const auto& cell = cells[i];
    SCOPED_TRACE(cell.effect);
    EXPECT_EQ(cell.effect, library[i].name);
    // Has to stop the test when it fails, because the next step reads the front element.
    ASSERT_FALSE(cell.show.empty());
    // After the first shell's burst (a ground item's start)...
    float first_burst = cell.show.front().launchtime + cell.show.front().bursttime;
    // The show's order is not relied on: the earliest launch plus burst time wins, wherever it
    // stands.
    for (const auto& f : cell.show) first_burst = std::min(first_burst, f.launchtime + f.bursttime);
    EXPECT_GE(cell.at, first_burst);
    // ...with stars to see, spread as far as on any frame of the show but a
    // few percent, and further than on every frame before it.
    const double spread = hokuva_render::point_spread(points_at(cell.show, cell.at));
    EXPECT_GT(spread, 0.0);
    const int fps = hokuva_render::s_catalogue_fps;
    std::vector<hokuva::firework_t> copy = cell.show;
    hokuva::evaluator_t evaluator;
    evaluator.set_threads(1);
    evaluator.reset(copy);
    std::vector<hokuva::primitive_t> points;
    // This `i` counts frames and hides the cell index outside. The walk starts at 0 and runs 20
    // seconds past the chosen moment, so a later and wider spread would be noticed.
    for (long i = 0; i < (cell.at + 20.0) * fps; ++i) {
      const double t = static_cast<double>(i) / fps;
      evaluator.evaluate(copy, static_cast<float>(t), points);
      const double other = hokuva_render::point_spread(points);
      // The chosen frame may fall short of the widest by about five percent: with a spread of 100,
      // another frame may reach 105 but not 106.
      EXPECT_LE(0.95 * other, spread + 1e-6) << "at " << t;
      // The half frame of margin keeps the chosen frame itself, whose time may differ by rounding,
      // out of the strict comparison with earlier ones.
      if (t + 0.5 / fps < cell.at) {
        EXPECT_LT(other, spread) << "at " << t;
      }
    }
  }
}

// An effect whose range includes 100 has to get exactly 100. For one ranging from 150 to 300, say,
// only the two bounds are checked.
TEST(CatalogueCells, CalibreIsTheCatalogueOneWithinEachEffectsRange) {
  for (const auto& effect : hokuva::effect_library()) {
    const double calibre = hokuva_render::catalogue_calibre(effect);
    EXPECT_GE(calibre, effect.caliber.low) << effect.name;
    EXPECT_LE(calibre, effect.caliber.high) << effect.name;
    if (effect.caliber.low <= 100 && 100 <= effect.caliber.high) {
      EXPECT_EQ(calibre, 100) << effect.name;
    }
  }
}

TEST(Catalogue, MatchesItsGoldenPictureAndIsTheSameEveryTime) {
  const fs::path dir = testdir();
  const run_t first = render_catalogue(dir, "first.png");
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "");
  EXPECT_EQ(first.err, "");
  const run_t second = render_catalogue(dir, "second.png");
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(test_support::read_file(dir / "first.png"), test_support::read_file(dir / "second.png"));

  image_t sheet;
  ASSERT_TRUE(read_png(dir / "first.png", sheet));
  const auto layout = hokuva_render::sheet_layout(static_cast<int>(hokuva::effect_library().size()), s_cell_width,
                                                  s_cell_height);
  ASSERT_EQ(sheet.width, layout.width);
  ASSERT_EQ(sheet.height, layout.height);
  if (updating_expected()) {
    fs::copy_file(dir / "first.png", golden_path(), fs::copy_options::overwrite_existing);
    GTEST_SKIP() << "wrote " << golden_path();
  }
  image_t golden;
  ASSERT_TRUE(read_png(golden_path(), golden)) << golden_path() << " (HOKUVA_UPDATE_EXPECTED=1 writes it)";
  ASSERT_EQ(golden.width, sheet.width);
  ASSERT_EQ(golden.height, sheet.height);
  // Compilers round the look's float work apart by a few levels at the odd
  // star's edge, and may put a thin trail a pixel over: each channel is
  // taken against the nearest within a pixel, and a thousandth of them may
  // stray past the tolerance, never far. A changed effect moves whole cells.
  const auto [off, worst] = golden_difference_within_a_pixel(sheet, golden, s_channel_tolerance);
  EXPECT_LE(off, sheet.rgb.size() / 1000) << "channels beyond " << s_channel_tolerance << " (worst " << worst
                                          << "); this render is " << dir / "first.png"
                                          << "; HOKUVA_UPDATE_EXPECTED=1 makes it the golden picture";
  EXPECT_LE(worst, 64) << "this render is " << dir / "first.png";
}

TEST(Catalogue, EveryCellShowsItsEffectAndItsLabel) {
  const fs::path dir = testdir();
  ASSERT_EQ(render_catalogue(dir, "sheet.png").status, 0);
  image_t sheet;
  ASSERT_TRUE(read_png(dir / "sheet.png", sheet));
  const int cells = static_cast<int>(hokuva::effect_library().size());
  const auto l = hokuva_render::sheet_layout(cells, s_cell_width, s_cell_height);
  ASSERT_GE(l.columns * l.rows, cells);
  // The largest single channel value in a rectangle of the sheet, so a saturated colour counts as
  // much as white.
  auto brightest = [&](int left, int top, int width, int height) {
    int most = 0;
    for (int y = top; y < top + height; ++y)
      for (int x = left; x < left + width; ++x)
        for (int c = 0; c < 3; ++c) most = std::max(most, int{sheet.rgb[(static_cast<std::size_t>(y) * sheet.width + x) * 3 + c]});
    return most;
  };
  // Goes over the whole grid, so the unused places at the end of the last row are visited too.
  for (int i = 0; i < l.columns * l.rows; ++i) {
    SCOPED_TRACE(i < cells ? hokuva::effect_library()[static_cast<std::size_t>(i)].name : "empty cell");
    // Each column is a cell plus a pad on both sides. With cells 64 wide and a pad of 2, column 3
    // would start at 3 * 68 + 2 = 206. Rows work alike, with the label's height added.
    const int left = i % l.columns * (l.cell_width + 2 * l.pad) + l.pad;
    const int top = i / l.columns * (l.cell_height + l.label_height + 2 * l.pad) + l.pad;
    const int picture = brightest(left, top, l.cell_width, l.cell_height);
    const int label = brightest(left, top + l.cell_height, l.cell_width, l.label_height);
    if (i < cells) {
      EXPECT_GT(picture, 100);
      EXPECT_GT(label, 150);
    } else {
      // An unused place is checked for a dark label strip only; its picture area is not judged.
      EXPECT_LT(label, 60);
    }
  }
}

// Each effect is framed to fill its cell, as a person with a zoom lens in
// the audience frames it: its light spans most of the cell's width or
// height and is not cut at the cell's sides or top.
TEST(Catalogue, EachEffectFillsItsCell) {
  const fs::path dir = testdir();
  ASSERT_EQ(render_catalogue(dir, "sheet.png").status, 0);
  image_t sheet;
  ASSERT_TRUE(read_png(dir / "sheet.png", sheet));
  const int cells = static_cast<int>(hokuva::effect_library().size());
  const auto l = hokuva_render::sheet_layout(cells, s_cell_width, s_cell_height);
  for (int i = 0; i < cells; ++i) {
    const std::string name = hokuva::effect_library()[static_cast<std::size_t>(i)].name;
    const int left = i % l.columns * (l.cell_width + 2 * l.pad) + l.pad;
    const int top = i / l.columns * (l.cell_height + l.label_height + 2 * l.pad) + l.pad;
    // The box of the cell's star light.
    int x0 = l.cell_width, x1 = -1, y0 = l.cell_height, y1 = -1;
    for (int y = 0; y < l.cell_height; ++y)
      for (int x = 0; x < l.cell_width; ++x) {
        const unsigned char* p = &sheet.rgb[(static_cast<std::size_t>(top + y) * sheet.width + left + x) * 3];
        if (std::max({p[0], p[1], p[2]}) < 48) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    ASSERT_GE(x1, x0) << name;
    const double across = static_cast<double>(x1 - x0 + 1) / l.cell_width;
    const double up = static_cast<double>(y1 - y0 + 1) / l.cell_height;
    EXPECT_GE(std::max(across, up), 0.45) << name << ": " << across << " across, " << up << " up";
    std::printf("%s fills %.0f %% across, %.0f %% up\n", name.c_str(), 100.0 * across, 100.0 * up);
  }
}

struct refusal_t {
  const char* name;
  std::vector<std::string> args;
  // Text that has to appear somewhere in the error output, naming what was refused.
  const char* said;
};

TEST(Catalogue, RefusesWhatDoesNotGoWithIt) {
  const refusal_t cases[] = {
      {"a show", {"--catalogue", "c.png", "susuki"}, "SHOW"},
      {"an output", {"--catalogue", "c.png", "-o", "x.png"}, "-o"},
      {"a time", {"--catalogue", "c.png", "--at", "2"}, "--at"},
      {"trails", {"--catalogue", "c.png", "--trails"}, "--trails"},
      {"a camera", {"--catalogue", "c.png", "--camera", "audience"}, "--camera"},
      {"not a picture", {"--catalogue", "c.mp4"}, "ending in .png"},
      {"no name", {"--catalogue"}, "needs a value"},
  };
  for (const refusal_t& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is named after the test, so each case gets the same one, emptied again. Without
    // that, a picture left by one case could fail the next.
    const fs::path dir = testdir();
    const run_t r = render(dir, c.args);
    // Wrong usage ends with status 2 and the usage text, unlike the failed write in the next test,
    // which ends with 1.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage:"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "c.png"));
  }
}

TEST(Catalogue, AFolderThatCannotBeWrittenIsSaidInOneLine) {
  const fs::path dir = testdir();
  // The test's folder has just been emptied, so the subfolder cannot exist. Quiet mode must still
  // let the error through.
  const run_t r = render(dir, {"--catalogue", "missing/c.png", "--quiet"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("missing/c.png"), std::string::npos) << r.err;
}

}  // namespace

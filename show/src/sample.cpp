/*
 * Builds sample shows by appending shells to the caller's vector. Most patterns start from
 * makegrid, whose directions each become one group of a shell, and oneshell then supplies the
 * common launch values. makerandom and makeminiexhibition go on to adjust shells by index counted
 * from 0, so they need an empty vector. makerandom also draws from the shared generator state, so
 * its result depends on the seed and on earlier draws.
 */
#include "hokuva/show/sample.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "libgr/constants.h"
#include "libgr/projection.h"
#include "libgr/vecmath.h"

namespace hokuva {

namespace {

float toradian(float degree) { return static_cast<float>(degree * libgr::degree_factor); }

// The result has unit length, with z as the vertical: e = 0 lies in the horizontal plane and e =
// pi/2 points straight up, whatever a is.
libgr::direction3_t direction_from_radians(float a, float e) {
  const float ce = std::cos(e);
  return {std::cos(a) * ce, std::sin(a) * ce, std::sin(e)};
}

// The values every one-shell builder gives its shell; only the groups differ.
// The groups are copied, so the room reserved while building stays behind.
firework_t oneshell(const std::vector<fire_t>& fires) {
  firework_t shell;
  shell.launched = false;
  shell.exploded = false;
  shell.launchtime = 0.0f;
  shell.position = libgr::origin;
  shell.velocity = {0.0f, 0.0f, 20.0f};
  shell.bursttime = 2.0f;
  shell.size = 250.0f;
  shell.drag = 0.95f;
  shell.color = libgr::white;
  shell.fires = fires;
  return shell;
}

// The zero in front is the delay, which marks a body layer; compute_show_bounds treats a layer
// with another delay as a spark that starts on the body's path.
powder_t bodylayer(std::vector<film_t> films) { return {0.0f, 125.0f, 0.9f, std::move(films)}; }

// One group per grid direction, each with the same layer.
std::vector<fire_t> gridgroups(float speed, const powder_t& layer) {
  std::vector<fire_t> fires;
  for (const libgr::direction3_t& d : makegrid()) fires.push_back({d, speed, {layer}});
  return fires;
}

// The vector stands to the left of the matrix as a row, with w = 1, and w is dropped from the
// result.
libgr::direction3_t turn(const libgr::direction3_t& d, float angle, const libgr::direction3_t& axis) {
  const libgr::matrix3w_t m = libgr::getRotateMatrix(libgr::rotation3_t{angle, axis});
  const libgr::vector3w_t v = libgr::vector3w_t{d.x, d.y, d.z, 1.0f} * m;
  return {v.x, v.y, v.z};
}

// A linear congruential generator yielding 15-bit values; seed 1 at start.
std::uint32_t rand_state = 1;

}  // namespace

libgr::direction3_t griddirection(float azimuth, float elevation) {
  return direction_from_radians(toradian(azimuth), toradian(elevation));
}

// Walks rings of elevation from -90 to 80 degrees; 90 itself is left out. The azimuth step is |e|
// + 10, so rings thin out towards the poles: 36 directions at e = 0 (step 10), but 4 at e = -80
// (step 90). The rings add up to the 176 reserved.
std::vector<libgr::direction3_t> makegrid() {
  std::vector<libgr::direction3_t> grid;
  grid.reserve(176);
  for (float e = -90.0f; e < 90.0f; e = e + 10.0f) {
    const float er = toradian(e);
    float a = -180.0f;
    do {
      grid.push_back(direction_from_radians(toradian(a), er));
      a = a + (std::fabs(e) + 10.0f);
    } while (a < 180.0f);
  }
  return grid;
}

int showrand() {
  // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. From seed 1 the state
  // becomes 2745024, and its upper bits give 41 as the first value.
  rand_state = rand_state * 214013u + 2531011u;
  return static_cast<int>((rand_state >> 16) & 0x7fffu);
}

void showseed(unsigned seed) { rand_state = seed; }

void makesusuki(std::vector<firework_t>& show) {
  const film_t bodyfilm{10.0f, {0.82f, 0.82f, 0.82f, 1.0f}, {0.75f, 0.75f, 0.75f, 1.0f}};
  const powder_t body{0.0f, 25.0f, 0.95f, {bodyfilm}};
  const film_t sparkfilm{0.25f, {1.0f, 0.75f, 0.5f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  const powder_t spark{0.03125f, 12.5f, 0.9f, {sparkfilm}};

  std::vector<fire_t> fires;
  for (const libgr::direction3_t& d : makegrid()) {
    fire_t group{d, 25.0f, {}};
    // The spark delays add up along the group, so 10 / 0.03125 = 320 sparks cover the 10 seconds
    // that the body film lasts.
    const auto n = static_cast<unsigned>(10.0f / spark.delay);
    group.powders.reserve(n + 1);
    // The body goes first because sparks start from the latest body layer before them.
    group.powders.push_back(body);
    for (unsigned k = 0; k < n; ++k) group.powders.push_back(spark);
    fires.push_back(std::move(group));
  }
  show.push_back(oneshell(fires));
}

void makesimple(std::vector<firework_t>& show, float speed, const libgr::color3a_t& color) {
  const powder_t layer = bodylayer({film_t{20.0f, color, color}});
  show.push_back(oneshell(gridgroups(speed, layer)));
}

void makeblink(std::vector<firework_t>& show) {
  const libgr::color3a_t pale{1.0f, 1.0f, 0.75f, 1.0f};
  std::vector<film_t> films;
  films.reserve(320);
  // Each pair fades from black to pale and back, so neighbouring films meet in the same colour.
  // 160 pairs of 0.0625 last 10 seconds.
  for (int pair = 0; pair < 160; ++pair) {
    films.push_back({0.03125f, libgr::black, pale});
    films.push_back({0.03125f, pale, libgr::black});
  }
  show.push_back(oneshell(gridgroups(25.0f, bodylayer(std::move(films)))));
}

void makesingle(std::vector<firework_t>& show) {
  const float speed = 12.5f;
  const libgr::color3a_t pink{1.0f, 0.5f, 0.5f, 1.0f};
  const powder_t crown = bodylayer({film_t{20.0f, libgr::white, libgr::white}});
  const powder_t pinklayer = bodylayer({film_t{20.0f, pink, pink}});
  const powder_t inner = bodylayer({film_t{20.0f, libgr::white, libgr::white}});
  const libgr::direction3_t xaxis{1.0f, 0.0f, 0.0f};
  const libgr::direction3_t zaxis{0.0f, 0.0f, 1.0f};

  std::vector<fire_t> fires;
  fires.reserve(1000);
  for (float p = 0.0f; p < 10.0f; p = p + 5.0f) {
    for (float a = -180.0f; a <= 180.0f; a = a + 60.0f) {
      const libgr::direction3_t d1 = griddirection(a, p - 90.0f);
      const libgr::direction3_t d2 = griddirection(a, 90.0f - p);
      fires.push_back({d1, speed, {crown}});
      fires.push_back({d2, speed, {crown}});
      // The first turn tips the direction away from the vertical, the second spreads copies around
      // z at 0, 120 and 240 degrees. The loop below tips by 120 and starts at 60, so its copies
      // fall between these.
      for (float b = 0.0f; b < 360.0f; b = b + 120.0f)
        fires.push_back({turn(turn(d1, 60.0f, xaxis), b, zaxis), speed, {crown}});
      for (float b = 60.0f; b < 360.0f; b = b + 120.0f)
        fires.push_back({turn(turn(d1, 120.0f, xaxis), b, zaxis), speed, {crown}});
    }
  }
  for (const libgr::direction3_t& d : makegrid()) {
    // A group's velocity is direction times speed, so shortening the direction slows the group:
    // 12.5 becomes about 8.33 here and 4.17 for the inner layer.
    fires.push_back({d * 0.6666667f, speed, {pinklayer}});
    fires.push_back({d * 0.33333334f, speed, {inner}});
  }
  show.push_back(oneshell(fires));
}

void makerandom(std::vector<firework_t>& show) {
  show.reserve(25);
  for (int i = 0; i < 20; ++i) {
    makesimple(show, 6.25f, libgr::white);
    // Separate statements fix the order of the draws, so a given seed repeats the same show.
    const int r1 = showrand();
    const int r2 = showrand();
    const int r3 = showrand();
    // Taken after makesimple has appended the shell, since an append may move the elements.
    firework_t& shell = show[i];
    shell.launchtime = static_cast<float>(i) * 0.0675f;
    // Draws run from 0 to 32767, giving x from -5 to 5, y from -2.5 to 2.5 and z from 15 to 20.
    shell.velocity = {static_cast<float>(r1 / 32767.0 * 10.0 - 5.0), static_cast<float>(r2 / 32767.0 * 5.0 - 2.5),
                      static_cast<float>(r3 / 32767.0 * 5.0 + 15.0)};
  }
  makesingle(show);
  show[20].launchtime = 2.5f;
  show[20].velocity = {-5.0f, 0.0f, 15.0f};
  makesingle(show);
  show[21].launchtime = 2.5f;
  show[21].velocity = {5.0f, 0.0f, 15.0f};
  makesingle(show);
  show[22].launchtime = 2.75f;
  show[22].velocity = {0.0f, 0.0f, 17.5f};
}

void makeminiexhibition(std::vector<firework_t>& show) {
  const libgr::color3a_t paleyellow{1.0f, 1.0f, 0.5f, 1.0f};
  const libgr::color3a_t palegreen{0.5f, 1.0f, 0.5f, 1.0f};
  show.reserve(5);
  makesingle(show);
  show[0].launchtime = 1.0f;
  show[0].velocity = {0.0f, 0.0f, 17.5f};
  makesimple(show, 6.25f, paleyellow);
  // Shells 1 and 2 keep the launch time 0 from oneshell, so they rise before shell 0.
  show[1].velocity = {-5.0f, 0.0f, 15.0f};
  makesimple(show, 6.25f, paleyellow);
  show[2].velocity = {5.0f, 0.0f, 15.0f};
  makesimple(show, 6.25f, palegreen);
  show[3].launchtime = 0.25f;
  show[3].velocity = {-2.5f, 0.0f, 15.0f};
  makesimple(show, 6.25f, palegreen);
  show[4].launchtime = 0.25f;
  show[4].velocity = {2.5f, 0.0f, 15.0f};
}

}  // namespace hokuva

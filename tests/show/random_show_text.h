/*
 * Builds the text of a random show file, well formed or damaged, from one seeded generator. The
 * shells, groups, layers and ramps are written nested, each list behind its count, and the line
 * ends are added last. Every draw moves the shared generator on, so adding, removing or reordering
 * one changes all the text after it, and a second call on the same object goes on from there. The
 * standard leaves open how distributions draw and in which order arguments are evaluated, so a
 * seed is sure to repeat its text only with the same library and compiler.
 */
#pragma once
// Random show files in the layout of the format, written the odd ways
// people and other programs write them.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace show_test {

class random_show_text {
 public:
  explicit random_show_text(std::uint32_t seed) : m_rng(seed) {}

  // The lines of one file; counts stay small so the layout stays in reach.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    // The largest layout has 322 lines: a layer takes 4 + 2 * 3 = 10, a group 3 + 3 * 10 = 33, a
    // shell 8 + 3 * 33 = 107, and the file 1 + 3 * 107.
    const int shells = pick(0, 3);
    out.push_back(count(shells));
    for (int s = 0; s < shells; ++s) {
      out.push_back(number());
      out.push_back(typed("pos3", 3));
      out.push_back(typed("dir3", 3));
      out.push_back(number());
      out.push_back(number());
      out.push_back(number());
      out.push_back(typed("col3a", 4));
      const int groups = pick(0, 3);
      out.push_back(count(groups));
      for (int g = 0; g < groups; ++g) {
        out.push_back(typed("dir3", 3));
        out.push_back(number());
        const int layers = pick(0, 3);
        out.push_back(count(layers));
        for (int k = 0; k < layers; ++k) {
          out.push_back(number());
          out.push_back(number());
          out.push_back(number());
          const int ramps = pick(0, 2);
          out.push_back(count(ramps));
          for (int r = 0; r < ramps; ++r) {
            out.push_back(number());
            out.push_back(typed("col3a", 4));
            out.push_back(typed("col3a", 4));
          }
        }
      }
    }
    // Now and then a line goes missing, a blank one slips in, garbage follows.
    if (chance(10)) out.erase(out.begin() + pick(0, static_cast<int>(out.size()) - 1));
    // A show without shells has one line, which the erase may have taken; the bound is then 0 and
    // still valid. Otherwise size() lets the blank line go after the last one, too.
    if (chance(10)) out.insert(out.begin() + pick(0, static_cast<int>(out.size())), "");
    if (chance(10)) out.push_back("trailing garbage");
    return out;
  }

  // The lines joined with one of the line ends, or a mix of them.
  std::string text() {
    const std::vector<std::string> ls = lines();
    static const char* const ends[] = {"\r\n", "\n", "\r", "\n\r"};
    // Styles 0 to 3 keep one line end throughout; 4 draws "\r\n" or "\n" anew for each line.
    const int style = pick(0, 4);
    std::string t;
    for (std::size_t i = 0; i < ls.size(); ++i) {
      t += ls[i];
      const bool last = i + 1 == ls.size();
      // One file in four stops without an end on its last line.
      if (last && chance(4)) break;
      t += style < 4 ? ends[style] : ends[pick(0, 1)];
    }
    return t;
  }

  // Both bounds are included and lo must not exceed hi, so callers pass the last index, not the
  // size.
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
  bool chance(int one_in) { return pick(1, one_in) == 1; }

 private:
  // The records that follow match n, not its spelling: "0x2" stands before two records, though a
  // decimal reader takes 0 from it. Four draws in ten are plain.
  std::string count(int n) {
    switch (pick(0, 9)) {
      case 0: return " " + std::to_string(n);
      case 1: return "+" + std::to_string(n);
      case 2: return std::to_string(n) + " records";
      case 3: { char b[16]; std::snprintf(b, sizeof b, "0x%x", n); return b; }
      // "03" is 3 in octal as well as in decimal; that would end with counts above 7.
      case 4: return "0" + std::to_string(n);
      case 5: return std::to_string(n) + "\t";
      default: return std::to_string(n);
    }
  }

  std::string plain_number() {
    char b[64];
    switch (pick(0, 11)) {
      case 0: std::snprintf(b, sizeof b, "%g", std::uniform_real_distribution<double>(-100, 100)(m_rng)); break;
      case 1: std::snprintf(b, sizeof b, "%.9g", std::uniform_real_distribution<double>(-1, 1)(m_rng)); break;
      // Runs past both ends of float: 2^130 overflows it, and 2^-160 lies below its smallest
      // denormal.
      case 2: std::snprintf(b, sizeof b, "%.17g", std::ldexp(1.0, pick(-160, 130)) * (1 + pick(0, 99) / 100.0)); break;
      // Put together from integers because the exponents go beyond double as well, which could not
      // hold 9e330 to print it.
      case 3: std::snprintf(b, sizeof b, "%de%d", pick(1, 9), pick(-330, 330)); break;
      case 4: std::snprintf(b, sizeof b, "%a", std::uniform_real_distribution<double>(-5, 5)(m_rng)); break;
      case 5: return pick(0, 1) ? "3.40282347e+38" : "-3.4028235677973366e38";
      // The 17 spellings need 16 as the upper bound; change both together.
      case 6: { static const char* const odd[] = {"inf", "-inf", "nan", "NAN", ".5", "5.", "-.25", "1e", "1e+", "-0", "0x", "x1", "", "O.95", "1O", "00012.5", "1.5e3garbage"}; return odd[pick(0, 16)]; }
      case 7: return std::to_string(pick(0, 1000)) + "." + std::string(pick(1, 40), '0' + pick(0, 9));
      case 8: std::snprintf(b, sizeof b, "%.6f", std::uniform_real_distribution<double>(-1e6, 1e6)(m_rng)); break;
      case 9: return std::string(pick(1, 3), "0123456789"[pick(1, 9)]) + std::string(pick(0, 30), '0');
      default: std::snprintf(b, sizeof b, "%g", std::uniform_real_distribution<double>(0, 30)(m_rng)); break;
    }
    return b;
  }

  std::string number() {
    std::string n = plain_number();
    switch (pick(0, 12)) {
      case 0: return "  " + n;
      // The sign goes in front of whatever was drawn, so "-.25" becomes "+-.25".
      case 1: return "+" + n;
      case 2: return n + " s";
      case 3: return "\t" + n + "\t";
      default: return n;
    }
  }

  // Always writes n components, but the tag, either parenthesis, a separator or a value may come
  // out odd. A third of the values come from plain_number, which can give an empty string, as in
  // "pos3(, 1.000000, 2.000000)".
  std::string typed(const char* tag, int n) {
    std::string t = pick(0, 20) == 0 ? std::string(pick(0, 1) ? "xyz" : " ") + tag : tag;
    if (chance(40)) t += ' ';
    t += chance(30) ? "" : "(";
    for (int i = 0; i < n; ++i) {
      if (i) t += pick(0, 15) == 0 ? (pick(0, 1) ? ";" : " ,  ") : ", ";
      std::string v = chance(3) ? plain_number() : fixed();
      if (chance(30)) v = " " + v;
      t += v;
    }
    if (!chance(20)) t += chance(30) ? " )" : ")";
    if (chance(20)) t += " tail";
    return t;
  }

  std::string fixed() {
    char b[64];
    std::snprintf(b, sizeof b, "%.6f", std::uniform_real_distribution<double>(-2000, 2000)(m_rng));
    return b;
  }

  std::mt19937 m_rng;
};

}  // namespace show_test

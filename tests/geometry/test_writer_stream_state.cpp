// Every writer leaves the stream's flags, precision and fill as they were,
// also when the stream throws while the value is written.
#include <gtest/gtest.h>

#include <ios>
#include <ostream>
#include <streambuf>
#include <typeinfo>

#include "libgr/libgr.h"
#include "notation_samples.h"

namespace {
// Accepts the first few characters, then refuses: the writer fails inside
// its fields (or, for short forms, on its closing parenthesis).
struct refusing_buf : std::streambuf {
  explicit refusing_buf(int room) : m_room(room) {}
  int_type overflow(int_type c) override { return m_room-- > 0 ? c : traits_type::eof(); }
  int m_room;
};
}  // namespace

TEST(WritersOnAThrowingStream, RestoreTheStream) {
  for (const int room : {0, 9}) {
    notation_samples::for_each_sample([&](const auto& sample) {
      refusing_buf buf(room);
      std::ostream os(&buf);
      os.setf(std::ios_base::scientific, std::ios_base::floatfield);
      os.setf(std::ios_base::showbase | std::ios_base::uppercase);
      os.precision(3);
      os.fill('#');
      os.exceptions(std::ios_base::badbit);
      const std::ios_base::fmtflags flags = os.flags();
      EXPECT_THROW(os << sample, std::ios_base::failure) << typeid(sample).name();
      EXPECT_EQ(os.flags(), flags) << typeid(sample).name() << " room " << room;
      EXPECT_EQ(os.precision(), 3);
      EXPECT_EQ(os.fill(), '#') << typeid(sample).name() << " room " << room;
    });
  }
}

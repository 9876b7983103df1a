/*
 * Writes the shared samples and reads them back, expecting the same values. This is done singly,
 * in a row with line ends between them, and through mtype_reader, which finds the type from the
 * tag. A last test makes sure that writing leaves the format settings of the stream as they were.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <typeinfo>

#include "libgr/libgr.h"
#include "notation_samples.h"

using namespace libgr;

TEST(NotationRoundTrip, EveryTypeReadsBackTheSameValue) {
  int types = 0;
  notation_samples::for_each_sample([&](const auto& sample) {
    using T = std::decay_t<decltype(sample)>;
    std::stringstream ss;
    ss << sample;
    T back{};
    ss >> back;
    EXPECT_FALSE(ss.fail()) << typeid(T).name() << ": " << ss.str();
    EXPECT_TRUE(back == sample) << typeid(T).name() << ": " << ss.str();
    // The reader must take the closing bracket too, or the next value in a stream would start with
    // it.
    EXPECT_EQ(ss.peek(), std::char_traits<char>::eof()) << typeid(T).name() << " left text unread";
    ++types;
  });
  // Codes run from 0 to mtype_none - 1, which makes mtype_none of them, and float has no sample. A
  // type added without a sample is noticed here.
  EXPECT_EQ(types, mtype_none - 1);  // every code but float and "no type"
}

TEST(NotationRoundTrip, ValuesInSequenceWithLineEnds) {
  std::stringstream ss;
  notation_samples::for_each_sample([&](const auto& sample) { ss << sample << "\r\n"; });
  notation_samples::for_each_sample([&](const auto& sample) {
    std::decay_t<decltype(sample)> back{};
    ss >> back;
    EXPECT_TRUE(back == sample) << typeid(back).name();
  });
  EXPECT_FALSE(ss.fail());
}

TEST(NotationRoundTrip, MtypeReaderHoldsEveryTaggedType) {
  // A line end right before a tag ends the tag empty, so values are spaced.
  std::stringstream ss;
  notation_samples::for_each_sample([&](const auto& sample) { ss << sample << ' '; });
  ss << "float(2.5)";
  // Counts along with the samples, whose order has to match the codes.
  int code = mtype_pos3;
  notation_samples::for_each_sample([&](const auto& sample) {
    mtype_reader r;
    ss >> r;
    EXPECT_EQ(r.m_type, code) << ss.str();
    std::ostringstream again, direct;
    again << r;
    direct << sample;
    // Comparing texts avoids picking the right member of m_value for each type.
    EXPECT_EQ(again.str(), direct.str());
    ++code;
  });
  mtype_reader f;
  ss >> f;
  EXPECT_EQ(f.m_type, mtype_float);
  EXPECT_EQ(f.m_value.f, 2.5f);
}

TEST(NotationRoundTrip, WritersRestoreTheStream) {
  notation_samples::for_each_sample([&](const auto& sample) {
    std::ostringstream os;
    os.setf(std::ios_base::scientific, std::ios_base::floatfield);
    // The second argument clears the default decimal flag first; without it both bases would be
    // set.
    os.setf(std::ios_base::oct, std::ios_base::basefield);
    os.setf(std::ios_base::showbase | std::ios_base::showpos | std::ios_base::uppercase);
    os.precision(9);
    os.fill('#');
    const auto flags = os.flags();
    os << sample;
    EXPECT_EQ(os.flags(), flags) << typeid(sample).name();
    EXPECT_EQ(os.precision(), 9);
    EXPECT_EQ(os.fill(), '#');
  });
}

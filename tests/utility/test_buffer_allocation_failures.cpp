// Allocation failures inside the buffer templates: the standard exception
// propagates, nothing leaks, and a handle never claims more bytes than its
// data holds.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "libutils/ofsvector.h"

namespace {

// An allocator that can be told to fail, and counts the objects alive (one
// lives inside every storage block) and the buffers not yet freed.
struct failing_alloc {
  static inline int s_alive = 0;
  static inline int s_buffers = 0;
  static inline bool s_fail = false;

  failing_alloc() { ++s_alive; }
  failing_alloc(const failing_alloc&) { ++s_alive; }
  ~failing_alloc() { --s_alive; }

  void* allocate(std::size_t& size, const char*, libutils::e_prot_t, std::size_t, libutils::android_app*) {
    if (s_fail) throw std::bad_alloc();
    ++s_buffers;
    m_size = size;
    return new unsigned char[size];
  }
  void* reallocate(void* ptr, std::size_t size) {
    if (s_fail) throw std::bad_alloc();
    auto* buffer = new unsigned char[size];
    const std::size_t kept = m_size < size ? m_size : size;
    if (kept) std::memcpy(buffer, ptr, kept);
    m_size = size;
    delete[] static_cast<unsigned char*>(ptr);
    return buffer;
  }
  void deallocate(void* ptr) {
    if (!ptr) return;
    --s_buffers;
    delete[] static_cast<unsigned char*>(ptr);
  }

  std::size_t m_size = 0;
};

using ref_t = libutils::refvector2<unsigned char, failing_alloc>;
using ofs_t = libutils::ofsvector<unsigned char, failing_alloc>;

class FailingAllocation : public ::testing::Test {
 protected:
  void SetUp() override { failing_alloc::s_fail = false; }
  void TearDown() override {
    failing_alloc::s_fail = false;
    EXPECT_EQ(failing_alloc::s_alive, 0) << "a storage block leaked";
    EXPECT_EQ(failing_alloc::s_buffers, 0) << "a buffer leaked";
  }

  template <class H>
  static void hold(H& h, std::size_t n) {
    ASSERT_TRUE(h.resize(n, 0));
    for (std::size_t i = 0; i < n; ++i) h[i] = static_cast<unsigned char>(i + 1);
  }
  static std::vector<unsigned char> contents(const ref_t& h) { return {h.begin(), h.end()}; }
};

TEST_F(FailingAllocation, LoadAndFirstResizeLeakNoBlock) {
  for (bool windowed : {false, true}) {
    ofs_t ofs;
    ref_t ref;
    ref_t& h = windowed ? static_cast<ref_t&>(ofs) : ref;
    failing_alloc::s_fail = true;
    EXPECT_THROW(h.load(16, nullptr, 0, 0, false, nullptr), std::bad_alloc);
    EXPECT_THROW(h.resize(16, 0), std::bad_alloc);
    failing_alloc::s_fail = false;
    EXPECT_TRUE(h.empty());
    EXPECT_EQ(h.begin(), nullptr);
    EXPECT_EQ(failing_alloc::s_alive, 0) << (windowed ? "ofsvector" : "refvector2");
  }
}

TEST_F(FailingAllocation, FailedLoadWithKeepLeavesTheOldBlock) {
  ofs_t h;
  hold(h, 8);
  const auto before = contents(h);
  failing_alloc::s_fail = true;
  EXPECT_THROW(h.load(32, nullptr, 0, 0, true, nullptr), std::bad_alloc);
  failing_alloc::s_fail = false;
  EXPECT_EQ(contents(h), before);
  EXPECT_EQ(failing_alloc::s_alive, 1);
}

// A failed resize of a held block leaves its size and data as they were,
// for the in-place resize of refvector2 and the detaching one of ofsvector.
TEST_F(FailingAllocation, FailedResizeKeepsSizeAndData) {
  for (bool windowed : {false, true}) {
    ofs_t ofs;
    ref_t ref;
    ref_t& h = windowed ? static_cast<ref_t&>(ofs) : ref;
    hold(h, 8);
    const auto before = contents(h);
    failing_alloc::s_fail = true;
    EXPECT_THROW(h.resize(4096, 0), std::bad_alloc);
    failing_alloc::s_fail = false;
    EXPECT_EQ(h.size(), 8u) << (windowed ? "ofsvector" : "refvector2");
    EXPECT_EQ(contents(h), before);
    ASSERT_TRUE(h.resize(12, 0));
    EXPECT_EQ(std::vector<unsigned char>(h.begin(), h.begin() + 8), before);
  }
}

}  // namespace

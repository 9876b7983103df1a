/*
 * Tests a reference-counted byte buffer that can be filled from a file, together with the offset
 * and limit window laid over it. Most tests run in a fixture that writes one 44-byte patterned
 * file into its own directory, load or fill a handle, and compare the visible bytes with that
 * pattern. Probe types derived from the vectors read the block's reference count, which shows
 * whether an operation shared a block, detached from it or released it. The last test drives the
 * allocator alone.
 */
#include "libutils/ofsvector.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using libutils::alloc_new;
using bytes_t = libutils::ofsvector<unsigned char, alloc_new>;
using refbytes_t = libutils::refvector2<unsigned char, alloc_new>;

// Exposes the block's reference count and lets a test set a window.
template <class Base>
struct probe : Base {
  // A handle without a block reports 0, so a cleared or failed handle can be told from a sole
  // owner, which reports 1.
  std::uint64_t refcount() const { return this->m_block ? this->m_block->m_refcount : 0; }
};
// Writes the window fields directly with no range check, so a test can also place the window
// beyond the end of the block.
struct window_probe : probe<bytes_t> {
  void window(std::uint64_t offset, std::uint64_t limit) {
    m_offset = offset;
    m_limit = limit;
  }
};

// Byte i is seed + 37 * i cut to 8 bits: seed 5 gives 5, 42, 79, and index 7 wraps from 264 to 8.
// As 37 is odd, no value repeats within 256 bytes, so a shifted copy cannot pass for the right
// one.
std::vector<unsigned char> pattern(std::size_t n, unsigned seed) {
  std::vector<unsigned char> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(seed + 37 * i);
  return v;
}

// Taking the base by reference serves both vector types. A handle without a block yields two null
// pointers and so an empty result.
std::vector<unsigned char> contents(const refbytes_t& b) { return {b.begin(), b.end()}; }

class OfsvectorFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep the directories of tests running at the same time apart.
    m_dir = fs::temp_directory_path() / ("ofsvector_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_dir);
    m_file = (m_dir / "sample.bin").string();
    m_bytes = pattern(44, 5);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test reads it.
    std::ofstream(m_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size());
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // A handle holding n pattern bytes, not taken from any file.
  static void hold(refbytes_t& b, std::size_t n) {
    // ASSERT_TRUE leaves by a plain return, so the helper has to be void and fills b through the
    // reference.
    ASSERT_TRUE(b.resize(n, 0));
    // Seed 100 differs from the file's seed 5 at each index, so held bytes and file bytes cannot
    // be confused.
    const auto p = pattern(n, 100);
    std::copy(p.begin(), p.end(), b.begin());
  }

  fs::path m_dir;
  std::string m_file;
  std::vector<unsigned char> m_bytes;
};

TEST_F(OfsvectorFile, WholeFileLoadTakesTheFileLengthAndBytes) {
  // Size 0 asks for the whole file. The protection value must not change what is read.
  for (libutils::e_prot_t prot : {0, 1, 7}) {
    probe<bytes_t> b;
    ASSERT_TRUE(b.load(0, m_file.c_str(), prot, 0, false, nullptr)) << prot;
    EXPECT_FALSE(b.empty());
    EXPECT_EQ(b.size(), 44u);
    EXPECT_EQ(b.end() - b.begin(), 44);
    EXPECT_EQ(contents(b), m_bytes);
    EXPECT_EQ(b[43], m_bytes[43]);
    EXPECT_EQ(b.refcount(), 1u);
  }
}

TEST_F(OfsvectorFile, ExplicitSizeReadsAtMostThatManyBytes) {
  struct row {
    std::size_t size;
    std::size_t from_file;
  };
  // Sizes below, at and above the file length: 100 takes 44 bytes from the file and leaves 56 to
  // be zeroed, yet the vector still reports 100.
  for (const row r : {row{16, 16}, row{44, 44}, row{100, 44}}) {
    bytes_t b;
    ASSERT_TRUE(b.load(r.size, m_file.c_str(), 0, 0, false, nullptr)) << r.size;
    ASSERT_EQ(b.size(), r.size);
    const auto got = contents(b);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + r.from_file, m_bytes.begin())) << r.size;
    // The part the file does not supply is zeroed rather than left stale.
    EXPECT_EQ(std::vector<unsigned char>(got.begin() + r.from_file, got.end()),
              std::vector<unsigned char>(r.size - r.from_file, 0))
        << r.size;
  }
}

TEST_F(OfsvectorFile, KeepCopiesTheOldBytesIntoANewBlock) {
  struct row {
    std::size_t size;
    std::size_t kept;
  };
  // kept is the smaller of size and the 10 held bytes. The last row keeps the size and must still
  // move to a new block.
  for (const row r : {row{8, 8}, row{20, 10}, row{10, 10}}) {
    probe<bytes_t> b;
    hold(b, 10);
    const auto old = contents(b);
    const unsigned char* old_data = b.begin();
    ASSERT_TRUE(b.load(r.size, nullptr, 0, 0, true, nullptr)) << r.size;
    // Only the address is compared; the old block need not exist any more.
    EXPECT_NE(b.begin(), old_data);
    ASSERT_EQ(b.size(), r.size);
    EXPECT_TRUE(std::equal(old.begin(), old.begin() + r.kept, b.begin())) << r.size;
    EXPECT_EQ(b.refcount(), 1u);
  }
}

TEST_F(OfsvectorFile, KeepWithAFileOverwritesItsFirstBytesUnlessWholeFile) {
  bytes_t b;
  hold(b, 10);
  const auto old = contents(b);
  ASSERT_TRUE(b.load(16, m_file.c_str(), 0, 0, true, nullptr));
  auto got = contents(b);
  // Kept bytes win over file bytes: indices 0 to 9 are the held ones, and 10 to 15 come from the
  // same positions in the file, not from its start.
  EXPECT_TRUE(std::equal(old.begin(), old.end(), got.begin()));
  EXPECT_TRUE(std::equal(got.begin() + 10, got.end(), m_bytes.begin() + 10));

  // With size 0 the file sets the length, and none of the kept bytes shows in the result.
  ASSERT_TRUE(b.load(0, m_file.c_str(), 0, 0, true, nullptr));
  EXPECT_EQ(contents(b), m_bytes);
}

TEST_F(OfsvectorFile, ClearLeavesNothing) {
  window_probe b;
  ASSERT_TRUE(b.load(0, m_file.c_str(), 0, 0, false, nullptr));
  // Set before clear so that a surviving window would be noticed: offset 4 and limit 8 would show
  // 8 bytes of the later 12-byte block.
  b.window(4, 8);
  b.clear();
  // Lets begin and end be called on a const object as well.
  const bytes_t& c = b;
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(b.size(), 0u);
  EXPECT_EQ(b.begin(), nullptr);
  EXPECT_EQ(b.end(), nullptr);
  EXPECT_EQ(c.begin(), nullptr);
  EXPECT_EQ(c.end(), nullptr);
  EXPECT_EQ(b.refcount(), 0u);
  // The window was reset too: a new block is seen whole.
  ASSERT_TRUE(b.resize(12, 0));
  EXPECT_EQ(b.size(), 12u);
}

TEST_F(OfsvectorFile, ResizeCreatesThenKeepsTheLeadingBytes) {
  probe<bytes_t> b;
  ASSERT_TRUE(b.resize(32, 0));
  EXPECT_EQ(b.size(), 32u);
  EXPECT_EQ(b.refcount(), 1u);
  const auto p = pattern(32, 9);
  std::copy(p.begin(), p.end(), b.begin());
  ASSERT_TRUE(b.resize(4, 0));
  EXPECT_EQ(contents(b), std::vector<unsigned char>(p.begin(), p.begin() + 4));
  // Growing back promises only the 4 bytes that survived the cut; the other 36 are not checked.
  ASSERT_TRUE(b.resize(40, 0));
  EXPECT_TRUE(std::equal(p.begin(), p.begin() + 4, b.begin()));
}

// The base resizes the shared block in place; the windowed vector detaches.
TEST_F(OfsvectorFile, ResizeOfASharedBlockIsSeenOnlyThroughTheBase) {
  probe<refbytes_t> base;
  hold(base, 10);
  probe<refbytes_t> base_copy;
  static_cast<refbytes_t&>(base_copy) = base;
  EXPECT_EQ(base.refcount(), 2u);
  ASSERT_TRUE(base.resize(6, 0));
  EXPECT_EQ(base_copy.size(), 6u);
  EXPECT_EQ(base_copy.begin(), base.begin());

  probe<bytes_t> ofs;
  hold(ofs, 10);
  const auto old = contents(ofs);
  probe<bytes_t> ofs_copy;
  static_cast<bytes_t&>(ofs_copy) = ofs;
  EXPECT_EQ(ofs.refcount(), 2u);
  ASSERT_TRUE(ofs.resize(6, 0));
  // Detaching takes one reference off the old block, leaving ofs_copy as its sole owner with all
  // 10 bytes, while ofs owns a new block with the first 6.
  EXPECT_EQ(ofs.refcount(), 1u);
  EXPECT_EQ(ofs_copy.refcount(), 1u);
  EXPECT_EQ(contents(ofs_copy), old);
  EXPECT_EQ(contents(ofs), std::vector<unsigned char>(old.begin(), old.begin() + 6));
}

TEST_F(OfsvectorFile, CopiesShareTheBlockUntilTheLastGoes) {
  probe<bytes_t> b;
  ASSERT_TRUE(b.load(0, m_file.c_str(), 0, 0, false, nullptr));
  {
    bytes_t copy = b;
    EXPECT_EQ(copy.begin(), b.begin());
    EXPECT_EQ(b.refcount(), 2u);
    bytes_t moved = std::move(copy);
    // A move hands its reference over, so the count stays at 2 and the source ends up empty.
    EXPECT_EQ(b.refcount(), 2u);
    EXPECT_EQ(moved.size(), 44u);
    EXPECT_TRUE(copy.empty());
    bytes_t assigned;
    assigned = std::move(moved);
    EXPECT_EQ(b.refcount(), 2u);
    EXPECT_EQ(assigned.begin(), b.begin());
    // Both already share one block: one reference is taken and one dropped, so the count must
    // neither rise nor reach 0.
    assigned = b;
    EXPECT_EQ(b.refcount(), 2u);
  }
  EXPECT_EQ(b.refcount(), 1u);
  EXPECT_EQ(contents(b), m_bytes);
}

TEST_F(OfsvectorFile, UnopenableFilesFailTheWholeFileLoad) {
  const std::string missing = (m_dir / "missing.bin").string();
  // Neither a missing name nor a directory can supply the length that size 0 asks for.
  for (const std::string& name : {missing, m_dir.string()}) {
    probe<bytes_t> b;
    hold(b, 10);
    EXPECT_FALSE(b.load(0, name.c_str(), 0, 0, false, nullptr)) << name;
    // Without keep the 10 held bytes are given up even though the load fails.
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.begin(), nullptr);
    EXPECT_EQ(b.refcount(), 0u);

    // With keep the old block survives the failure.
    hold(b, 10);
    const auto old = contents(b);
    EXPECT_FALSE(b.load(0, name.c_str(), 0, 0, true, nullptr)) << name;
    EXPECT_EQ(contents(b), old);
  }
}

TEST_F(OfsvectorFile, ExplicitSizeOfAMissingFileGivesAZeroedBuffer) {
  bytes_t b;
  // An explicit size does not depend on the file's length, so a missing file is no failure here.
  ASSERT_TRUE(b.load(12, (m_dir / "missing.bin").c_str(), 0, 0, false, nullptr));
  EXPECT_EQ(contents(b), std::vector<unsigned char>(12, 0));
}

TEST_F(OfsvectorFile, TheWindowShiftsAndBoundsEveryAccessor) {
  struct row {
    std::uint64_t offset, limit;
    std::size_t size;
    bool empty;
  };
  // The visible size is the smaller of limit and 44 - offset, so offset 40 with limit 10 shows 4.
  // A size of 0 does not imply empty(): limit 0 reports empty, an offset past the end does not.
  const row rows[] = {
      {0, bytes_t::no_limit, 44, false},
      {4, 10, 10, false},
      {40, 10, 4, false},
      {4, 0, 0, true},
      {50, bytes_t::no_limit, 0, false},  // past the end shows nothing
  };
  for (const row& r : rows) {
    window_probe b;
    ASSERT_TRUE(b.load(0, m_file.c_str(), 0, 0, false, nullptr));
    b.window(r.offset, r.limit);
    // Calls through the base reference must still honour the window.
    const refbytes_t& as_base = b;
    EXPECT_EQ(as_base.size(), r.size) << r.offset << "," << r.limit;
    EXPECT_EQ(as_base.empty(), r.empty) << r.offset << "," << r.limit;
    EXPECT_EQ(as_base.end() - as_base.begin(), static_cast<std::ptrdiff_t>(r.size));
    if (r.size) {
      EXPECT_EQ(as_base.operator->(), as_base.begin());
      EXPECT_EQ(as_base[0], m_bytes[r.offset]);
      EXPECT_EQ(b[r.size - 1], m_bytes[r.offset + r.size - 1]);
    }
    // Loading again resets the window, so all 44 bytes are visible.
    ASSERT_TRUE(b.load(0, m_file.c_str(), 0, 0, false, nullptr));
    EXPECT_EQ(b.size(), 44u);
  }
}

TEST(AllocNew, ReallocateKeepsTheSmallerCountAndRecordsTheNewOne) {
  alloc_new a;
  std::size_t n = 6;
  auto* p = static_cast<unsigned char*>(a.allocate(n, nullptr, 0, 0, nullptr));
  EXPECT_EQ(a.m_size, 6u);
  for (unsigned char i = 0; i < 6; ++i) p[i] = i + 1;
  p = static_cast<unsigned char*>(a.reallocate(p, 3));
  EXPECT_EQ(a.m_size, 3u);
  EXPECT_EQ(std::vector<unsigned char>(p, p + 3), (std::vector<unsigned char>{1, 2, 3}));
  // Growing must carry over the 3 bytes left by the cut, not the 6 first written. The block may
  // move, so p is taken anew each time.
  p = static_cast<unsigned char*>(a.reallocate(p, 9));
  EXPECT_EQ(a.m_size, 9u);
  EXPECT_EQ(std::vector<unsigned char>(p, p + 3), (std::vector<unsigned char>{1, 2, 3}));
  a.deallocate(p);
  a.deallocate(nullptr);
}

}  // namespace

/*
 * Tests the version comparison and the list of supported core versions with a fake context, so
 * that any version string can be tried without a driver. One table feeds gl_version_at_least
 * directly. A second sets the fake's version and checks both the answers of isExtensionSupported
 * and the linked list behind them. The remaining tests pin the table itself and the lifetime of
 * the list, which is built by a query, kept once it has entries and tried again while it is empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_context.h"

namespace {

struct version_case {
  const char* version;
  const char* required;
  int expected;
  const char* label;  // the case's name in the test list
};

class VersionAtLeast : public testing::TestWithParam<version_case> {};

TEST_P(VersionAtLeast, ComparesNumberByNumber) {
  const version_case& c = GetParam();
  EXPECT_EQ(gl_version_at_least(c.version, c.required), c.expected) << c.version << " >= " << c.required;
}

// The rows mark the edges of the comparison. 10.0 against 9.0 shows that numbers are compared and
// not characters. A bare 4.6 does not reach 4.6.0, while 4.6 followed by profile text does. In the
// 2.1 Mesa 9.0 row, the 9.0 belongs to the vendor and must not count.
INSTANTIATE_TEST_SUITE_P(Cases, VersionAtLeast, testing::Values(
    version_case{"4.6.0 NVIDIA 537.13", "4.6.0", 1, "vendor_text_after_the_version"},
    version_case{"3.3.0", "3.3.0", 1, "equal_versions"},
    version_case{"3.3.0", "4.0.0", 0, "older_major"},
    version_case{"4.6 (Core Profile) Mesa 23.1.0", "4.6.0", 1, "profile_text_after_two_numbers"},
    version_case{"4.6", "4.5.0", 1, "two_numbers_newer_minor"},
    version_case{"4.6", "4.6.0", 0, "two_numbers_against_three_equal_ones"},
    version_case{"4.", "4.6.0", 0, "cut_after_the_major"},
    version_case{"4.5 (Compatibility Profile) Mesa 22.3.6", "4.6.0", 0, "older_minor_with_profile_text"},
    version_case{"2.1 Mesa 9.0", "2.1.0", 1, "vendor_version_not_read"},
    version_case{"10.0", "9.0", 1, "two_digit_major_newer"},
    version_case{"9.0", "10.0", 0, "one_digit_major_older"},
    version_case{"99999999999999999999999.0", "4.6.0", 1, "major_too_large_for_an_int"},
    version_case{"", "1.2.0", 0, "empty_version"},
    version_case{"", "", 0, "both_empty"}),
    [](const testing::TestParamInfo<version_case>& info) { return std::string(info.param.label); });

// The result includes the named row itself, and a null name gives no rows. A name that is not in
// the table would give the whole table, so a misspelt case fails against the real list.
std::vector<std::string> rows_up_to(const char* last) {
  std::vector<std::string> rows;
  if (!last) return rows;
  // The table ends with an entry whose name is null, so no length is needed.
  for (const addext_t* pair = addexts; pair->name; ++pair) {
    rows.push_back(pair->name);
    if (rows.back() == last) break;
  }
  return rows;
}

// New nodes are pushed at the head, so the list runs from the newest version to the oldest.
// Inserting at the front turns it round: the nodes 1.4, 1.3, 1.2 come out as 1.2, 1.3, 1.4, the
// order of the table.
std::vector<std::string> version_list() {
  std::vector<std::string> rows;
  for (const extension_node_t* node = extension_linkedlist; node; node = node->next) rows.insert(rows.begin(), node->name);
  return rows;
}

struct list_case {
  const char* version;
  const char* last_supported;  // null: none
  const char* label;  // the case's name in the test list
};

class VersionList : public testing::TestWithParam<list_case> {};

TEST_P(VersionList, HoldsTheVersionsTheContextSatisfies) {
  const list_case& c = GetParam();
  fake_context context;
  context.version = c.version;
  // The fake has to be in place before the first query, because that query builds the list from
  // the version it finds.
  fake_context_scope scope(context);
  std::vector<std::string> expected = rows_up_to(c.last_supported);

  for (const addext_t* pair = addexts; pair->name; ++pair) {
    bool in = std::find(expected.begin(), expected.end(), pair->name) != expected.end();
    EXPECT_EQ(isExtensionSupported(pair->name), in ? 1 : 0) << c.version << ": " << pair->name;
  }
  // Comes after the loop on purpose, since the queries there are what fills the list. For 1.1.0
  // and for the empty version no row qualifies, and both sides are empty.
  EXPECT_EQ(version_list(), expected);
}

// The 4.6 case shows the effect of the comparison on the list: two bare numbers do not satisfy
// 4.6.0, so the list ends with 4.5. A future 10.0 satisfies every row in the table.
INSTANTIATE_TEST_SUITE_P(Cases, VersionList, testing::Values(
    list_case{"4.6.0 NVIDIA 537.13", "GL_VERSION_4_6", "newest_with_vendor_text"},
    list_case{"3.3.0", "GL_VERSION_3_3", "three_three"},
    list_case{"4.6 (Core Profile) Mesa 23.1.0", "GL_VERSION_4_6", "newest_with_profile_text"},
    list_case{"4.6", "GL_VERSION_4_5", "two_numbers_fall_one_short"},
    list_case{"10.0", "GL_VERSION_4_6", "future_major"},
    list_case{"1.1.0", nullptr, "older_than_every_row"},
    list_case{"", nullptr, "empty_version"}),
    [](const testing::TestParamInfo<list_case>& info) { return std::string(info.param.label); });

TEST(VersionTable, ListsTheSeventeenCoreVersionsInOrder) {
  std::vector<std::pair<std::string, std::string>> table;
  for (const addext_t* pair = addexts; pair->name; ++pair) table.emplace_back(pair->name, pair->version);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"GL_VERSION_1_2", "1.2.0"}, {"GL_VERSION_1_3", "1.3.0"}, {"GL_VERSION_1_4", "1.4.0"},
      {"GL_VERSION_1_5", "1.5.0"}, {"GL_VERSION_2_0", "2.0.0"}, {"GL_VERSION_2_1", "2.1.0"},
      {"GL_VERSION_3_0", "3.0.0"}, {"GL_VERSION_3_1", "3.1.0"}, {"GL_VERSION_3_2", "3.2.0"},
      {"GL_VERSION_3_3", "3.3.0"}, {"GL_VERSION_4_0", "4.0.0"}, {"GL_VERSION_4_1", "4.1.0"},
      {"GL_VERSION_4_2", "4.2.0"}, {"GL_VERSION_4_3", "4.3.0"}, {"GL_VERSION_4_4", "4.4.0"},
      {"GL_VERSION_4_5", "4.5.0"}, {"GL_VERSION_4_6", "4.6.0"}};
  EXPECT_EQ(table, expected);
}

TEST(VersionList, NodesPointIntoTheTableAndAreBuiltOnce) {
  fake_context context;
  context.version = "2.1.0";
  fake_context_scope scope(context);
  // The answer is ignored. The call is made for its side effect of building the version list.
  isExtensionSupported("GL_ARB_multitexture");
  ASSERT_NE(extension_linkedlist, nullptr);
  const extension_node_t* head = extension_linkedlist;
  // On two char pointers EXPECT_EQ compares addresses, not text, so an equal copy of the name
  // would fail.
  EXPECT_EQ(head->name, addexts[5].name);  // GL_VERSION_2_1, pushed last, no copy

  // The version rises after the list was built. The head stays the same and 3.0 is still refused,
  // although 4.6 would satisfy it, so a new context needs the list to be forgotten first.
  fake_context::current().version = "4.6";
  isExtensionSupported("GL_ARB_multitexture");
  EXPECT_EQ(extension_linkedlist, head);
  EXPECT_EQ(isExtensionSupported("GL_VERSION_3_0"), 0);
}

TEST(VersionList, StaysEmptyAndIsRetriedWhileNoVersionQualifies) {
  fake_context context;
  context.version = "";
  fake_context_scope scope(context);
  EXPECT_EQ(isExtensionSupported("GL_VERSION_1_2"), 0);
  // An empty list looks the same as one that was never built. The query after the version changes
  // therefore builds it again, and 1.5 is found without any reset.
  EXPECT_EQ(extension_linkedlist, nullptr);
  fake_context::current().version = "1.5.0";
  EXPECT_EQ(isExtensionSupported("GL_VERSION_1_5"), 1);
  EXPECT_EQ(isExtensionSupported("GL_VERSION_2_0"), 0);
}

}  // namespace

/*
 * Checks isExtensionSupported on the two ways a context lists its extensions: one space-separated
 * string, and an indexed list. Each test fills a fake_context and then builds a
 * fake_context_scope, which copies it and installs the fake queries, so the fields must be set
 * before the scope exists. The scope also drops the remembered versions at both ends, which keeps
 * one case's version from answering for the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "fake_context.h"

namespace {

// The label must be unique within its table and hold only letters, digits and underscores, because
// GoogleTest makes the test's name from it.
struct search_case {
  const char* extensions;
  const char* name;
  int expected;
  const char* label;  // the case's name in the test list
};

// A context of major version 2: one space-separated extension string.
class SingleStringSearch : public testing::TestWithParam<search_case> {};

TEST_P(SingleStringSearch, MatchesWholeWordsOnly) {
  const search_case& c = GetParam();
  fake_context context;
  context.version = "2.1 Mesa";
  context.major = 2;
  context.extensions = c.extensions;
  fake_context_scope scope(context);
  EXPECT_EQ(isExtensionSupported(c.name), c.expected) << "'" << c.name << "' in '" << c.extensions << "'";
}

// In the first case the name also matches at offset 0, where "_x" follows, so a search that gave
// up after one hit would miss the whole word at offset 22. The GL_VERSION names are not in the
// string; they are answered from the context's version 2.1.
INSTANTIATE_TEST_SUITE_P(Cases, SingleStringSearch, testing::Values(
    search_case{"GL_ARB_multitexture_x GL_ARB_multitexture", "GL_ARB_multitexture", 1, "found_after_a_longer_name_it_starts"},
    search_case{"GL_ARB_multitexture_x", "GL_ARB_multitexture", 0, "not_found_as_the_start_of_a_longer_name"},
    search_case{"GL_ARB_multitexture", "GL_ARB_multitexture", 1, "found_as_the_only_name"},
    search_case{"GL_EXT_abgr GL_ARB_multitexture GL_EXT_bgra", "GL_ARB_multitexture", 1, "found_between_others"},
    search_case{"xGL_ARB_multitexture GL_EXT_abgr", "GL_ARB_multitexture", 0, "not_found_as_the_end_of_a_longer_name"},
    search_case{"GL_ARB_multitexture ", "GL_ARB_multitexture", 1, "found_before_a_trailing_space"},
    search_case{"GL_ARB_multitexture GL_EXT_abgr", "GL_ARB", 0, "prefix_of_a_name_not_found"},
    search_case{"GL_ARB_multitexture GL_EXT_abgr", "", 0, "empty_name_not_found"},
    search_case{"GL_ARB_multitexture GL_EXT_abgr", "GL_ARB_multitexture GL_EXT_abgr", 0, "two_names_together_not_found"},
    search_case{"GL_ARB_multitexture GL_EXT_abgr", " GL_EXT_abgr", 0, "name_with_a_leading_space_not_found"},
    search_case{"", "GL_ARB_multitexture", 0, "nothing_found_in_an_empty_string"},
    search_case{"GL_ARB_multitexture", "GL_VERSION_2_1", 1, "own_version_supported"},
    search_case{"GL_ARB_multitexture", "GL_VERSION_3_0", 0, "later_version_not_supported"}),
    [](const testing::TestParamInfo<search_case>& info) { return std::string(info.param.label); });

// major stays 0, so the fake leaves a GL_MAJOR_VERSION query unanswered and the version has to
// come from the string "2.0.0".
TEST(SingleStringSearch, AContextWithoutAStringSupportsOnlyItsVersions) {
  fake_context context;
  context.version = "2.0.0";
  context.extensions_null = true;
  fake_context_scope scope(context);
  EXPECT_EQ(isExtensionSupported("GL_ARB_multitexture"), 0);
  EXPECT_EQ(isExtensionSupported("GL_VERSION_2_0"), 1);
}

// A context of major version 3 or later: the indexed extension list.
struct name_case {
  const char* name;
  int expected;
  const char* label;  // the case's name in the test list
};

class IndexedSearch : public testing::TestWithParam<name_case> {};

TEST_P(IndexedSearch, MatchesNamesExactly) {
  const name_case& c = GetParam();
  fake_context context;
  context.version = "4.6.0 NVIDIA 537.13";
  context.major = 4;
  // The first entry only starts with GL_ARB_multitexture, so asking for the shorter name must give
  // 0.
  context.indexed = {"GL_ARB_multitexture_x", "GL_ARB_sync", "GL_KHR_debug"};
  // the single string is ignored on such a context
  context.extensions = "GL_EXT_abgr";
  fake_context_scope scope(context);
  EXPECT_EQ(isExtensionSupported(c.name), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, IndexedSearch, testing::Values(
    name_case{"GL_ARB_sync", 1, "listed_name_found"},
    name_case{"GL_KHR_debug", 1, "last_listed_name_found"},
    name_case{"GL_ARB_multitexture", 0, "start_of_a_longer_listed_name_not_found"},
    name_case{"GL_ARB", 0, "prefix_not_found"},
    name_case{"GL_EXT_abgr", 0, "name_of_the_single_string_not_found"},
    name_case{"", 0, "empty_name_not_found"},
    name_case{"GL_ARB_sync GL_KHR_debug", 0, "two_names_together_not_found"},
    name_case{"GL_VERSION_3_3", 1, "earlier_version_supported"},
    name_case{"GL_VERSION_4_6", 1, "own_version_supported"}),
    [](const testing::TestParamInfo<name_case>& info) { return std::string(info.param.label); });

// No current context resolves glGetStringi here; the loader must not call a null pointer.
TEST(IndexedSearch, WithoutGlGetStringiFallsBackToTheSingleString) {
  fake_context context;
  context.version = "4.6.0";
  context.major = 4;
  // The scope now passes a null glGetStringi query, and the indexed list is empty as well, so a
  // result of 1 can only come from the single string.
  context.has_stringi = false;
  context.extensions = "GL_EXT_abgr GL_ARB_sync";
  fake_context_scope scope(context);
  EXPECT_EQ(isExtensionSupported("GL_ARB_sync"), 1);
  // Checked after the first search, to show that the search did not obtain the function on its
  // own. The next line shows that the fallback still matches whole words.
  EXPECT_EQ(glGetStringi, nullptr);
  EXPECT_EQ(isExtensionSupported("GL_ARB"), 0);
}

}  // namespace

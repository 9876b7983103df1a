// The loader resolves through the resolver the program installs: the
// render tool's EGL context, the viewer's GLFW.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gl_resolver.h"

namespace {

std::vector<std::string> s_asked;

void fake_entry() {}

gl_extloader_proc fake_resolver(const char* name) {
  s_asked.push_back(name);
  return fake_entry;
}

TEST(Resolver, TheLoaderAsksTheInstalledResolverAndNullRestoresTheDefault) {
  s_asked.clear();
  const gl_extloader_resolver_t previous = gl_extloader_set_resolver(fake_resolver);
  EXPECT_NE(previous, nullptr);
  EXPECT_EQ(__gl_GetProcAddress("glCreateShader"), &fake_entry);
  EXPECT_EQ(s_asked, std::vector<std::string>{"glCreateShader"});
  EXPECT_EQ(gl_extloader_set_resolver(nullptr), &fake_resolver);
  // null put back the default, which was the one there before
  EXPECT_EQ(gl_extloader_set_resolver(previous), previous);
  EXPECT_EQ(s_asked.size(), 1u);
}

}  // namespace

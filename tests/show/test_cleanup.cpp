// Removes the test files once all tests of the process have run.
#include <gtest/gtest.h>

#include "show_files.h"

namespace {

class cleanup_environment : public ::testing::Environment {
 public:
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(show_test::processdir(), ignored);
  }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new cleanup_environment);

}  // namespace

/*
 * Provokes real GL errors and compares the text that grPrintError and report_gl_error write to
 * std::cerr. The fixture points std::cerr at a string stream for the length of a test, and taken()
 * returns what has arrived since the last call and empties it. Each report also takes an error
 * from GL's queue, so the order of provoking, reporting and reading matters.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "gl_extloader.h"
#include "hokuva/render/glreport.h"
#include "test_support/gl_window.h"

namespace {
class GrPrintError : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_window.ok()) << "no OpenGL context";
    // Errors left over from creating the window would otherwise be reported in place of the
    // provoked ones.
    while (glGetError() != GL_NO_ERROR) {
    }
    m_saved = std::cerr.rdbuf(m_captured.rdbuf());
  }
  void TearDown() override {
    // m_saved is null when SetUp stopped before the redirection. Otherwise std::cerr must get its
    // buffer back before m_captured is destroyed.
    if (m_saved) std::cerr.rdbuf(m_saved);
  }
  std::string taken() {
    std::string s = m_captured.str();
    m_captured.str("");
    return s;
  }
  static std::string glu_text(GLenum code) { return reinterpret_cast<const char*>(gluErrorString(code)); }

  test_support::gl_window m_window;
  std::ostringstream m_captured;
  std::streambuf* m_saved = nullptr;
};
}  // namespace

TEST_F(GrPrintError, NothingPendingWritesNothing) {
  EXPECT_FALSE(libgr::grPrintError("display(6)"));
  EXPECT_FALSE(libgr::grPrintError(nullptr));
  EXPECT_EQ(taken(), "");
}

TEST_F(GrPrintError, ReportsThePendingErrorOnOneLine) {
  ASSERT_FALSE(glu_text(GL_INVALID_ENUM).empty());
  // No capability has this value, so GL records GL_INVALID_ENUM, 1280 in decimal and 500 in
  // hexadecimal.
  glEnable(0xFFFF);
  EXPECT_TRUE(libgr::grPrintError(nullptr));
  EXPECT_EQ(taken(), "Error 1280: " + glu_text(GL_INVALID_ENUM) + "\n");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  glEnd();  // outside glBegin
  EXPECT_TRUE(libgr::grPrintError("display(6)"));
  EXPECT_EQ(taken(), "display(6): Error 1282: " + glu_text(GL_INVALID_OPERATION) + "\n");
}

TEST_F(GrPrintError, CodeFollowsTheStreamBase) {
  glEnable(0xFFFF);
  std::cerr << std::hex;
  const bool reported = libgr::grPrintError("x");
  // The base belongs to std::cerr itself, not to the swapped buffer, so it would carry over into
  // later tests.
  std::cerr << std::dec;
  EXPECT_TRUE(reported);
  EXPECT_EQ(taken(), "x: Error 500: " + glu_text(GL_INVALID_ENUM) + "\n");
}

TEST_F(GrPrintError, TakesOneQueuedErrorPerCall) {
  glEnable(0xFFFF);
  glEnd();
  // Mesa keeps only the first error flag; whatever is queued comes out one
  // line per call, the first error first.
  int lines = 0;
  while (libgr::grPrintError("q")) {
    const std::string line = taken();
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    if (lines == 0) {
      EXPECT_EQ(line, "q: Error 1280: " + glu_text(GL_INVALID_ENUM) + "\n");
    }
    ++lines;
    // Ends the loop if the error were reported without being taken from the queue.
    ASSERT_LE(lines, 2);
  }
  EXPECT_GE(lines, 1);
  EXPECT_EQ(taken(), "");
}

// The line after a draw: the code in hexadecimal, the stream's base kept.
TEST_F(GrPrintError, DrawLineIsHexadecimalAndKeepsTheBase) {
  hokuva::report_gl_error();
  EXPECT_EQ(taken(), "");
  glEnable(0xFFFF);
  hokuva::report_gl_error();
  // Prints 10 while the base is decimal; a base left at hexadecimal would give "a".
  std::cerr << 10;
  EXPECT_EQ(taken(), "error: 500 " + glu_text(GL_INVALID_ENUM) + "\n10");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

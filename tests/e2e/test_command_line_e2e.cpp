// The viewer's command line as a user meets it: help, version, mistakes,
// and show files that cannot be played.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "hokuva/show/built_in_shows.h"
#include "viewer_process.h"
#include "x_screen.h"

using namespace std::chrono_literals;

namespace {

TEST(ViewerCommandLine, HelpAndVersionPrintOnStandardOutputAndEndWithStatusZero) {
  struct row {
    const char* arg;
    const char* starts;
  };
  // The version row gives only the program's name, so a new version number does not break the
  // test.
  for (const row& r : {row{"--help", "usage: hokuva [options] [SHOWFILE]\n"}, row{"--version", "hokuva "}}) {
    e2e::viewer_process viewer({{r.arg}, true, ""});
    EXPECT_EQ(viewer.wait_exit(10s), 0) << r.arg;
    // rfind with position 0 can match only at the very start: 0 means the output begins with the
    // text, npos that it does not.
    EXPECT_EQ(viewer.out().rfind(r.starts, 0), 0u) << r.arg << ": " << viewer.out();
    EXPECT_EQ(viewer.err(), "") << r.arg;
  }
  e2e::viewer_process help({{"--help"}, true, ""});
  help.wait_exit(10s);
  for (const char* option : {"--look", "--camera", "--start", "--speed", "--fullscreen", "--window", "--mute"})
    EXPECT_NE(help.out().find(option), std::string::npos) << option;
}

TEST(ViewerCommandLine, ABadOptionGivesTheUsageOnStandardErrorAndStatusTwo) {
  // An unknown option fails even after a show file, unlike the plain extra words of the last test,
  // which are only ignored.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--frobnicate"}, {"--speed", "100"}, {"--camera"}, {"--look=day", "show.txt"},
        {"show.txt", "--frobnicate"}}) {
    e2e::viewer_process viewer({args, true, ""});
    EXPECT_EQ(viewer.wait_exit(10s), 2) << args[0];
    EXPECT_EQ(viewer.out(), "") << args[0];
    const std::string err = viewer.err();
    EXPECT_EQ(err.rfind("hokuva: ", 0), 0u) << err;
    // The leading newline requires the usage to start on a line of its own, below the line with
    // the reason.
    EXPECT_NE(err.find("\nusage: hokuva [options] [SHOWFILE]\n"), std::string::npos) << err;
  }
}

TEST(ViewerCommandLine, ShowFilesThatCannotBePlayedAreNamedWithTheReason) {
  const std::string folder = e2e::make_temp_folder();
  const std::string empty = folder + "/empty.show", broken = folder + "/broken.show";
  // A complete file with a count of zero: it is read without error and refused only for having
  // nothing to play. The temporary stream closes at the end of the statement, so the text is on
  // disk before a viewer starts.
  std::ofstream(empty) << "0\r\n";
  // A count of one shell, then the file ends.
  std::ofstream(broken) << "1\r\n0\r\n";
  std::filesystem::create_directory(folder + "/folder.show");
  struct row {
    std::string path, message;
  };
  const row rows[] = {
      {folder + "/missing.show", "hokuva: " + folder + "/missing.show: cannot be read: No such file or directory (nor is it a "
                                 "built-in show: " + hokuva::built_in_show_names() + ")\n"},
      {folder + "/folder.show", "hokuva: " + folder + "/folder.show: is a folder, not a show file\n"},
      {broken, "hokuva: " + broken + ": is not a show file: reading stopped at line 3: the file ends before the last record its "
                 "counts announce\n"},
      {empty, "hokuva: " + empty + ": holds no shells: there is nothing to show\n"},
  };
  for (const row& r : rows) {
    e2e::viewer_process viewer({{r.path}, true, ""});
    // Status 1 tells a file that cannot be played from a mistake in the options, which gives 2.
    EXPECT_EQ(viewer.wait_exit(10s), 1) << r.path;
    EXPECT_EQ(viewer.err(), r.message);
  }
  std::filesystem::remove_all(folder);
}

// Arguments after the show are ignored with one line on standard error.
TEST(ViewerCommandLine, ArgumentsAfterTheShowAreIgnoredWithOneLine) {
  e2e::x_screen screen;
  ASSERT_TRUE(screen.ok());
  e2e::viewer_process viewer({{"--window", "--mute", "simple", "extra", "more"}, true, ""});
  const auto w = screen.find_window(viewer.pid(), 15s);
  ASSERT_TRUE(w.has_value()) << viewer.err();
  // Closing the window ends the viewer with status 0; the tests that quit with q or Escape expect
  // 1.
  ASSERT_TRUE(screen.request_close(*w));
  EXPECT_EQ(viewer.wait_exit(10s), 0);
  EXPECT_EQ(viewer.err(), "hokuva: one show at a time: playing 'simple', ignoring 'extra', 'more'\n");
}

}  // namespace

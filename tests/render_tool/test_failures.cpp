// What goes wrong is said in one line, and nothing that existed is touched.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include <chrono>
#include <thread>

#include "render_tool_support.h"

namespace {

using namespace render_tool_test;

// Planted at the output path before a render and compared byte for byte afterwards, so a failed
// run that truncated, replaced or half wrote the file shows up as different contents.
const std::string s_old = "the previous contents, kept byte for byte\n";

// One command line that parses but cannot be carried out, with the traces the failure must leave.
struct failure_case_t {
  const char* name;
  std::vector<std::string> args;  // OUT is "out.*" in the test folder
  // The file filled with s_old beforehand and read back afterwards. It need not be the path given
  // to -o: when the output is a-file/out.png, the file to protect is a-file itself.
  const char* out;
  const char* said;  // part of the one line
};

// Cases print as their names.
void PrintTo(const failure_case_t& c, std::ostream* os) { *os << c.name; }

// Holds no state. The plain TESTs named FailedRender further down do not use this fixture, and
// they do not clash with it because the parameterised tests register as Cases/FailedRender.
class FailedRender : public ::testing::TestWithParam<failure_case_t> {};

// Every case gets the same folder of broken inputs and uses the ones its arguments name, so a new
// row needs no setup of its own unless it wants another kind of bad file.
TEST_P(FailedRender, SaysWhyInOneLineExitsWithOneAndLeavesOutAsItWas) {
  const fs::path dir = testdir();
  // Announces three shells and holds none.
  std::ofstream(dir / "garbage.txt") << "3\r\n";
  // Starts like a sound file, but bytes 8 to 11, where a RIFF file says WAVE, read "not ", so a
  // check of the first four bytes alone would let it through.
  std::ofstream(dir / "noise.wav") << "RIFF....not a sound at all";
  // A regular file standing where a path wants a folder: nothing can be created below it, even by
  // root, whom permission bits would not stop.
  std::ofstream(dir / "a-file") << "x";
  fs::create_directories(dir / "sub");
  // Written after the bad inputs on purpose: when out is a-file, this replaces its "x" with s_old,
  // which the last comparison expects. The temporary stream closes at the end of the statement, so
  // the bytes are in place before the render starts.
  std::ofstream(dir / GetParam().out, std::ios::binary) << s_old;
  const run_t r = render(dir, GetParam().args);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "");
  // Exactly one newline: a usage text or a second message would make more, an unfinished line
  // none.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // Searching backwards from position 0 can match only at the very start, so 0 means the line
  // begins with the program's name and anything else gives npos.
  EXPECT_EQ(r.err.rfind("hokuva-render: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(GetParam().said), std::string::npos) << r.err;
  EXPECT_EQ(test_support::read_file(dir / GetParam().out), s_old);
  // no temporary file is left behind
  for (const auto& e : fs::recursive_directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
}

// Each name becomes part of a test's name, so it must be unique and hold no spaces or dashes. In
// the rows where the output is also the music or the sound, that file already holds s_old, which
// is no sound; the expected message therefore also shows that the clash of names is reported ahead
// of any complaint about the contents.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailedRender,
    ::testing::Values(
        failure_case_t{"MissingShow", {"no-such-show.txt", "--at", "1", "-o", "out.png"}, "out.png", "no-such-show.txt: cannot be read"},
        failure_case_t{"ShowThatIsNotAShow", {"garbage.txt", "-o", "out.mp4"}, "out.mp4", "garbage.txt: is not a show file"},
        failure_case_t{"ShowThatIsAFolder", {"sub", "--at", "1", "-o", "out.png"}, "out.png", "is a folder"},
        failure_case_t{"OutInAFolderThatCannotBeWritten", {"susuki", "--at", "1", "-o", "a-file/out.png"}, "a-file", "cannot write in a-file/"},
        failure_case_t{"VideoInAMissingFolder", {"susuki", "-o", "missing/out.mp4"}, "out.mp4", "cannot write in missing/"},
        failure_case_t{"UnknownContainer", {"susuki", "-o", "out.avi"}, "out.avi", "unknown container"},
        failure_case_t{"WebPageAtOneTime", {"susuki", "--at", "1", "-o", "out.html"}, "out.html",
                       "a web page plays the whole show"},
        failure_case_t{"WebPageMusicRateTooLow", {"susuki", "--opus-rate", "5", "-o", "out.html"}, "out.html",
                       "--opus-rate must be between 6 and 510"},
        failure_case_t{"WebPageIsTheSound", {"single", "--sound", "out.html", "-o", "out.html"}, "out.html",
                       "out.html: is the sound, which this render reads"},
        failure_case_t{"SizeZero", {"susuki", "--at", "1", "--size", "0x720", "-o", "out.png"}, "out.png", "--size 0x720"},
        failure_case_t{"SizeAbove8192", {"susuki", "--at", "1", "--size", "8193x100", "-o", "out.png"}, "out.png", "8192"},
        failure_case_t{"SoundThatIsNotASound", {"single", "--sound", "noise.wav", "-o", "out.mkv"}, "out.mkv", "noise.wav: is not a RIFF/WAVE"},
        failure_case_t{"MissingSound", {"single", "--sound", "none.wav", "-o", "out.webm"}, "out.webm", "none.wav: cannot be read"},
        failure_case_t{"ToBeforeFrom", {"single", "--from", "3", "--to", "2", "-o", "out.mp4"}, "out.mp4", "--to must come after --from"},
        failure_case_t{"SequenceWithoutANumber", {"single", "--to", "1", "-o", "out.png"}, "out.png", "%d"},
        // The output would have replaced the file the render reads.
        failure_case_t{"OutIsTheMusic", {"single", "--music", "out.wav", "-o", "out.wav"}, "out.wav",
                       "out.wav: is the music, which this render reads: give the output another name"},
        failure_case_t{"OutIsTheSound", {"single", "--sound", "out.mkv", "-o", "out.mkv"}, "out.mkv",
                       "out.mkv: is the sound, which this render reads: give the output another name"}),
    [](const auto& info) { return std::string(info.param.name); });

// Needs no output file or message: every row must get the same usage text and status.
struct usage_case_t {
  const char* name;
  std::vector<std::string> args;
};

// Cases print as their names.
void PrintTo(const usage_case_t& c, std::ostream* os) { *os << c.name; }

class WrongOptions : public ::testing::TestWithParam<usage_case_t> {};

// Status 2 is for a command line that cannot be understood, 1 for one that can but fails. So a
// --size of 1280, with no x, belongs here, while 0x720 belongs to FailedRender.
TEST_P(WrongOptions, PrintTheUsageAndExitWithTwo) {
  const fs::path dir = testdir();
  const run_t r = render(dir, GetParam().args);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("usage: hokuva-render SHOW -o OUT"), std::string::npos) << r.err;
  // Counts the entries of the folder itself; a default-constructed iterator is the end. The 2
  // depends on render() keeping its captures in this folder, one file for each stream.
  EXPECT_EQ(r.out, "");
  // nothing written but the captured streams
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// The rows for a missing value put the option last, so that no following word can be taken as its
// value. In TwoShows both names are shows that other tests render, so only the second one's
// presence is wrong.
INSTANTIATE_TEST_SUITE_P(Cases, WrongOptions,
                         ::testing::Values(usage_case_t{"NoArguments", {}},
                                           usage_case_t{"NoOut", {"susuki", "--at", "1"}},
                                           usage_case_t{"UnknownOption", {"susuki", "--bogus", "-o", "x.png"}},
                                           usage_case_t{"TimeThatIsNotANumber", {"susuki", "--at", "soon", "-o", "x.png"}},
                                           usage_case_t{"OptionWithoutItsValue", {"susuki", "-o", "x.png", "--fps"}},
                                           usage_case_t{"SizeWithoutAnX", {"susuki", "--size", "1280", "-o", "x.png"}},
                                           usage_case_t{"UnknownLook", {"susuki", "--look", "sepia", "-o", "x.png"}},
                                           usage_case_t{"UnknownCamera", {"susuki", "--camera", "drone", "-o", "x.png"}},
                                           usage_case_t{"TargetThatIsNotAPoint", {"susuki", "--target", "1,2", "-o", "x.png"}},
                                           usage_case_t{"FieldOfViewOfZero", {"susuki", "--fov", "0", "-o", "x.png"}},
                                           usage_case_t{"UnknownSoundModel", {"susuki", "--sound-model", "surround", "-o", "x.mp4"}},
                                           usage_case_t{"MusicOffsetThatIsNotANumber", {"susuki", "--music-offset", "later", "-o", "x.mp4"}},
                                           usage_case_t{"MusicWithoutItsFile", {"susuki", "-o", "x.mp4", "--music"}},
                                           usage_case_t{"TwoShows", {"susuki", "single", "-o", "x.png"}},
                                           usage_case_t{"AtWithFrom", {"susuki", "--at", "1", "--from", "0", "-o", "x.png"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Help, HelpAndVersionGoToStandardOutputAndSucceed) {
  const fs::path dir = testdir();
  const run_t help = render(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: hokuva-render SHOW -o OUT"), std::string::npos);
  EXPECT_NE(help.out.find("--trails"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const run_t version = render(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("hokuva-render ", 0), 0u) << version.out;
  // The bare name, a space and a newline make 15 characters; more than that means a version is
  // really printed.
  EXPECT_GT(version.out.size(), std::string("hokuva-render \n").size()) << version.out;
}

// The command is quoted twice: the inner quoting protects the program's path from the shell that
// script starts, the outer one keeps the whole command a single word for the shell that starts
// script.
TEST(Progress, ATerminalSeesFramesDoneOfTotalRateAndTimeLeftThenTheSummary) {
  const fs::path dir = testdir();
  // script(1) gives the program a terminal of its own.
  const std::string command = "script -qec " +
                              test_support::shell_quote(test_support::shell_quote(program()) +
                                                        " single --to 1 --size 64x64 -o tty.mp4") +
                              " /dev/null";
  // With -e, script returns the render's own status. A terminal has one output for both streams,
  // so what the render writes to standard error also arrives in r.out.
  const run_t r = run_in(dir, command);
  ASSERT_EQ(r.status, 0) << r.err;
  // One second at 30 frames a second is 30 frames. The carriage return takes each report back to
  // the start of the line, over the one before.
  EXPECT_NE(r.out.find("\rhokuva-render: frame 30 of 30, "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" frames/s, 0 s left"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("hokuva-render: tty.mp4: 30 frames 64x64 at 30 fps"), std::string::npos) << r.out;
}

TEST(Quiet, QuietRendersSayNothing) {
  const fs::path dir = testdir();
  const run_t r = render(dir, {"single", "--to", "0.2", "--size", "64x64", "-o", "q.mp4", "--quiet"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
}

// The parameter is the text handed to --jobs.
class Interrupt : public ::testing::TestWithParam<const char*> {};

// Forks by hand because the signal needs the process id of a render still running, which render()
// does not give. Only that process is signalled, whereas a terminal's Ctrl-C reaches the whole
// foreground group; with 3 jobs the render has to stop its drawing processes itself.
TEST_P(Interrupt, CtrlCDuringAVideoLeavesOutAsItWasAndNoTemporaryFile) {
  const fs::path dir = testdir();
  std::ofstream(dir / "long.mp4", std::ios::binary) << s_old;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::chdir(dir.c_str());
    ::unsetenv("DISPLAY");
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    // Asks for up to 600 s of video so that the render is still busy when the signal comes. The
    // list of arguments has to end in a null pointer, cast because a variadic call does not
    // convert it.
    execl(program().c_str(), "hokuva-render", "random", "--to", "600", "--size", "640x360", "--jobs", GetParam(),
          "-o", "long.mp4", static_cast<char*>(nullptr));
    // Reached only if the program could not be started. _exit leaves without running the test
    // program's exit handlers or flushing its copied buffers, and 127 then fails the check for
    // status 1.
    _exit(127);
  }
  // Wait until the render has begun writing its temporary file.
  bool started = false;
  // Up to 6000 looks 10 ms apart, so about a minute before giving up. A signal sent earlier might
  // arrive before there is a temporary file to clean up, and the test would prove nothing.
  for (int i = 0; i < 6000 && !started; ++i) {
    for (const auto& e : fs::directory_iterator(dir))
      started = started || e.path().filename().string().find(".part-") != std::string::npos;
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Not an ASSERT: returning here would leave the child running and never waited for.
  EXPECT_TRUE(started);
  ::kill(child, SIGINT);
  int status = 0;
  // Waits for the render to end, so the folder is looked at only after its cleanup.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A process killed by SIGINT's default action would not count as exited, so this shows the
  // render caught the signal and left by itself.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(test_support::read_file(dir / "long.mp4"), s_old);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
}

// Drawn here, and by drawing processes of their own.
INSTANTIATE_TEST_SUITE_P(Jobs, Interrupt, ::testing::Values("1", "3"),
                         [](const auto& info) { return std::string("Jobs") + info.param; });

}  // namespace

namespace {

// A FIFO or a device is no file to write whole under a temporary name:
// refused at once (a FIFO is never opened, so nothing waits for a reader).
TEST(FailedRender, AFifoOrADeviceOutIsRefused) {
  const fs::path dir = testdir();
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  // A link gives the device a name in the test folder with a picture's ending; the message has to
  // name the link, not its target.
  fs::create_symlink("/dev/full", dir / "full.png");
  fs::create_symlink(dir / "pipe.png", dir / "linked.png");
  const struct {
    const char* out;
    const char* said;
  } cases[] = {{"pipe.png", "pipe.png: is a FIFO, not a regular file: hokuva-render writes files, not streams"},
               {"linked.png", "linked.png: is a FIFO, not a regular file"},
               {"full.png", "full.png: is a device, not a regular file"}};
  for (const auto& c : cases) {
    const run_t r = render(dir, {"susuki", "--at", "1", "--size", "64x64", "-o", c.out});
    EXPECT_EQ(r.status, 1) << c.out;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
  // Still a FIFO: no finished picture was renamed over it.
  EXPECT_EQ(fs::status(dir / "pipe.png").type(), fs::file_type::fifo);
}

// An effect file the script includes is one of the render's inputs too.
TEST(FailedRender, AnOutThatIsAnIncludedEffectFileIsRefused) {
  const fs::path dir = testdir();
  const std::string effects = "[[effect]]\nname = \"my_peony\"\nfrom = \"peony\"\n";
  // Named like a picture so that the ending suits an output and the clash with an input is what
  // gets refused.
  std::ofstream(dir / "fx.png") << effects;
  std::ofstream(dir / "s.show.toml") << "[library]\ninclude = [\"fx.png\"]\n[site]\naudience = [[-500, -400], [500, -400]]\n"
                                        "[[site.position]]\nname = \"P\"\nat = [0, 0]\n[[cue]]\nat = 8\neffect = \"my_peony\"\n"
                                        "position = \"P\"\n";
  const run_t r = render(dir, {"s.show.toml", "--at", "1", "--size", "64x64", "-o", "fx.png"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("fx.png: is an effect file or the .beats file of the script"), std::string::npos) << r.err;
  EXPECT_EQ(test_support::read_file(dir / "fx.png"), effects);
}

// Music that is a FIFO is refused by name rather than waited on.
TEST(FailedRender, MusicThatIsAFifoIsRefusedAtOnce) {
  const fs::path dir = testdir();
  // Opening a FIFO to read blocks until someone opens it to write, and nobody does here, so a
  // render that opened it would hang the test.
  ASSERT_EQ(::mkfifo((dir / "song.wav").c_str(), 0600), 0);
  const run_t r = render(dir, {"single", "--to", "1", "--size", "64x64", "--music", "song.wav", "-o", "out.mkv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("song.wav: is a FIFO, not a regular file."), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir / "out.mkv"));
}

// A disk that fills up while a video is written: every write is checked, the
// render stops with the reason and status 1, the old video stays and no
// temporary file is left.
TEST(FailedRender, AVideoOnAFullDiskIsReportedAndCleanedUp) {
  const fs::path dir = testdir();
  const fs::path disk = dir / "disk";
  fs::create_directories(disk);
  // Mounting needs privileges that an ordinary user or a container often lacks; the test is then
  // skipped, not failed.
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
  // Written after the mount, since a file put there earlier would be hidden beneath it.
  std::ofstream(disk / "show.mp4", std::ios::binary) << s_old;
  const run_t r = render(dir, {"random", "--to", "20", "--size", "320x180", "--jobs", "1", "-o", "disk/show.mp4"});
  // The contents and the names are collected before the unmount, which takes the small disk and
  // its files out of sight; the checks come after it, so the mount is gone whatever they find.
  const std::string kept = test_support::read_file(disk / "show.mp4");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(disk)) names.push_back(e.path().filename().string());
  ::umount2(disk.c_str(), MNT_DETACH);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("disk/show.mp4: cannot be written: No space left on device"), std::string::npos) << r.err;
  EXPECT_EQ(kept, s_old);
  // The whole listing is compared, so a leftover of any name fails, not only one with .part- in
  // it.
  EXPECT_EQ(names, std::vector<std::string>{"show.mp4"});
}

}  // namespace

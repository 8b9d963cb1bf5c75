/*
 * Tests SafeFile on real files, each test in a fresh temporary folder. Each test writes through
 * stream(), then commits, discards or drops the file. It then checks the target's content and
 * mode, the error text, and, by counting the folder's entries, that no staging file is left. A
 * forked child checks the cleanup on signals.
 */
#include "base/safe_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace marovel {
namespace {

namespace fs = std::filesystem;

class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (fs::temp_directory_path() / "marovel-safe-XXXXXX").string();
    // mkdtemp fills in the XXXXXX and creates the folder itself, so each test starts with an empty
    // folder of its own.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  static std::string content(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Hidden entries count too, so a leftover .marovel- staging file shows up as one entry too many.
  size_t entries() const {
    return std::distance(fs::directory_iterator(dir_),
                         fs::directory_iterator());
  }

  std::string dir_;
};

TEST_F(SafeFileTest, NewFileGetsTheUsualPermissions) {
  // With the umask fixed at 022, the 0666 that a new staging file is opened with becomes exactly
  // 0644.
  const mode_t mask = umask(022);
  {
    SafeFile file(path("out.xml"));
    file.stream() << "hello";
    EXPECT_TRUE(file.commit()) << file.error();
  }
  umask(mask);
  EXPECT_EQ(content(path("out.xml")), "hello");
  struct stat st;
  ASSERT_EQ(stat(path("out.xml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(SafeFileTest, ReplacedFileKeepsPermissionsAndLinksStay) {
  std::ofstream(path("real.xml")) << "old";
  chmod(path("real.xml").c_str(), 0640);
  symlink("real.xml", path("link.xml").c_str());
  // The link is resolved to real.xml before staging, so the replacement lands there and the link
  // survives. The 0640 set above carries over through fchmod.
  SafeFile file(path("link.xml"));
  file.stream() << "new";
  ASSERT_TRUE(file.commit()) << file.error();
  EXPECT_EQ(content(path("real.xml")), "new");
  EXPECT_TRUE(fs::is_symlink(path("link.xml")));
  EXPECT_EQ(
      fs::status(path("real.xml")).permissions(),
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(entries(), 2u);
}

TEST_F(SafeFileTest, FailuresLeaveTheTargetAsItWas) {
  std::ofstream(path("out.xml")) << "old";
  {
    SafeFile file(path("out.xml"));
    file.stream() << "partial";
    // A bad stream makes commit fail before the staged text takes the target's name, so the old
    // content stays.
    file.stream().setstate(std::ios::badbit);
    EXPECT_FALSE(file.commit());
  }
  {
    SafeFile file(path("out.xml"));
    file.stream() << "abandoned";
    file.discard();
  }
  {
    SafeFile file(path("out.xml"));
    file.stream() << "dropped by the destructor";
  }
  EXPECT_EQ(content(path("out.xml")), "old");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(SafeFileTest, UnwritablePlacesAreReportedWithTheSystemsReason) {
  fs::create_directory(path("folder"));
  const struct {
    std::string target;
    std::string reason;
  } kCases[] = {
      {path("missing/out.xml"), "No such file or directory"},
      {path("folder"), "Is a directory"},
      {"/dev/full", "No space left on device"},
  };
  // The missing folder fails when the staging file is opened. The folder itself and /dev/full are
  // not regular files, so they are opened directly: the first fails to open, and the second fails
  // when its 3 MiB of text is written.
  for (const auto& c : kCases) {
    SafeFile file(c.target);
    file.stream() << std::string(3 << 20, 'x');
    EXPECT_FALSE(file.commit()) << c.target;
    EXPECT_EQ(file.error(), "cannot write '" + c.target + "': " + c.reason);
  }
  EXPECT_EQ(entries(), 1u);
}

// Both ways of staging the text: a file without a name, and a hidden file
// beside the target where the system has no unnamed files.
TEST_F(SafeFileTest, EitherStagingReplacesTheTargetAndLeavesNothingElse) {
  for (const auto staging :
       {SafeFile::Staging::kUnnamed, SafeFile::Staging::kNamed}) {
    std::ofstream(path("out.xml")) << "old";
    {
      SafeFile file(path("out.xml"), staging);
      file.stream() << "new";
      // Until the commit, the target is as it was.
      EXPECT_EQ(content(path("out.xml")), "old");
      ASSERT_TRUE(file.commit()) << file.error();
    }
    EXPECT_EQ(content(path("out.xml")), "new");
    {
      SafeFile file(path("fresh.xml"), staging);
      file.stream() << "fresh";
      ASSERT_TRUE(file.commit()) << file.error();
    }
    EXPECT_EQ(content(path("fresh.xml")), "fresh");
    // The two entries are out.xml and fresh.xml, with no staging file beside them.
    EXPECT_EQ(entries(), 2u);
    fs::remove(path("fresh.xml"));
  }
}

// A file of many megabytes, written in pieces large and small, holds them
// all in order: the writing handed to the disk along the way loses none.
TEST_F(SafeFileTest, LargeFilesArriveWhole) {
  // Long runs of one letter mixed with short numbered lines add up to about 20 MiB, crossing the 8
  // MiB write-back mark more than once.
  std::string expected;
  for (int k = 0; expected.size() < (size_t{20} << 20); ++k)
    expected += k % 7 == 0 ? std::string((size_t{1} << 20) + k, 'a' + k % 26)
                           : std::to_string(k) + "\n";
  for (const auto staging :
       {SafeFile::Staging::kUnnamed, SafeFile::Staging::kNamed}) {
    {
      SafeFile file(path("out.xml"), staging);
      for (size_t at = 0, k = 0; at < expected.size(); ++k) {
        // Pieces of 3 MiB alternate with pieces of about a thousand bytes, so the writes are both
        // larger and smaller than the 1 MiB buffer.
        const size_t piece = k % 3 == 0 ? size_t{3} << 20 : 1000 + k;
        file.stream().write(expected.data() + at,
                            std::min(piece, expected.size() - at));
        at += piece;
      }
      ASSERT_TRUE(file.commit()) << file.error();
    }
    // The strings are compared with == so that a mismatch does not print two 20 MiB strings.
    EXPECT_TRUE(content(path("out.xml")) == expected);
  }
}

// A hidden file is removed when SIGINT, SIGTERM or SIGHUP ends the process,
// which still dies of the signal.
TEST_F(SafeFileTest, SignalsRemoveAHiddenFileBeforeTheProcessEnds) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    const pid_t child = fork();
    // The child raises the signal with the staging file created and the text flushed into it;
    // _exit runs only if the signal does not end the child.
    if (child == 0) {
      SafeFile file(path("out.xml"), SafeFile::Staging::kNamed);
      file.stream() << "partial";
      file.stream().flush();
      raise(signal_number);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
        << signal_number;
    EXPECT_EQ(entries(), 0u) << signal_number;
  }
}

TEST_F(SafeFileTest, NonRegularTargetsAreWrittenDirectly) {
  // /dev/null is not a regular file, so it is opened in place and truncated, with no staging file.
  SafeFile file("/dev/null");
  file.stream() << "text";
  EXPECT_TRUE(file.commit()) << file.error();
}

}  // namespace
}  // namespace marovel

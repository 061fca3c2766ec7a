// The hand-over socket's folder, the other end's user, and the message of file names.
#include "platform/hand_over.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

std::string NewFolder() {
  char folder[] = "/tmp/orva-hand-XXXXXX";
  EXPECT_NE(mkdtemp(folder), nullptr);
  return folder;
}

TEST(HandOver, OnlyAFolderOfThisUsersAloneHoldsTheSocket) {
  const std::string base = NewFolder();  // mode 0700
  struct Case {
    const char* what;
    std::string path;
    mode_t mode;  // given to the path when it is a folder we make
    bool isPrivate;
  };
  const std::string link = base + "/link";
  ASSERT_EQ(symlink(base.c_str(), link.c_str()), 0);
  const std::string file = base + "/file";
  std::filesystem::create_directory(base + "/open");
  std::filesystem::create_directory(base + "/group");
  std::filesystem::create_directory(base + "/own");
  { std::FILE* f = std::fopen(file.c_str(), "w"); std::fclose(f); }
  chmod((base + "/open").c_str(), 0777);
  chmod((base + "/group").c_str(), 0750);
  chmod((base + "/own").c_str(), 0700);
  chmod(file.c_str(), 0600);
  const Case cases[] = {
      {"a folder of mode 0700", base + "/own", 0700, true},
      {"a folder others may enter", base + "/open", 0777, false},
      {"a folder the group may read", base + "/group", 0750, false},
      {"a link to a private folder", link, 0, false},
      {"a file", file, 0, false},
      {"a relative path", "own", 0, false},
      {"nothing", base + "/missing", 0, false},
      {"the system's temporary folder", "/tmp", 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPrivateFolder(c.path), c.isPrivate) << c.what;

  // The runtime folder when it is private; else our own folder in the temporary folder, made 0700.
  {
    ScopedEnv runtime("XDG_RUNTIME_DIR", base + "/own");
    EXPECT_EQ(HandOverFolder(), base + "/own");
  }
  {
    ScopedEnv runtime("XDG_RUNTIME_DIR", base + "/open");
    ScopedEnv temp("TMPDIR", base + "/open/");
    const std::string ours = base + "/open/orvanite-" + std::to_string(getuid());
    EXPECT_EQ(HandOverFolder(), ours);
    struct stat info {};
    ASSERT_EQ(stat(ours.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Found again as it is.
    EXPECT_EQ(HandOverFolder(), ours);
    // A folder of that name that others may use (as one someone else made first would be) is refused;
    // a private folder nobody could have made in advance takes its place, the same for every start.
    chmod(ours.c_str(), 0777);
    const std::string fallback = HandOverFolder();
    EXPECT_NE(fallback, ours);
    EXPECT_EQ(fallback.rfind(base + "/open/orvanite-hand-over-", 0), 0u) << fallback;
    EXPECT_TRUE(IsPrivateFolder(fallback));
    EXPECT_EQ(HandOverFolder(), fallback);
    // So is a link made at the name first.
    std::filesystem::remove(ours);
    ASSERT_EQ(symlink(base.c_str(), ours.c_str()), 0);
    EXPECT_EQ(HandOverFolder(), fallback);
    // The kept folder gone (the temporary folder emptied), a new one is made.
    std::filesystem::remove(fallback);
    const std::string again = HandOverFolder();
    EXPECT_NE(again, fallback);
    EXPECT_TRUE(IsPrivateFolder(again));
  }
  {
    ScopedEnv runtime("XDG_RUNTIME_DIR", "");
    ScopedEnv temp("TMPDIR", file);  // no folder can be made there
    EXPECT_EQ(HandOverFolder(), "");
  }
  std::filesystem::remove_all(base);
}

TEST(HandOver, TheOtherEndOfAConnectionIsThisUser) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  EXPECT_TRUE(PeerIsThisUser(ends[0]));
  EXPECT_TRUE(PeerIsThisUser(ends[1]));
  close(ends[0]);
  close(ends[1]);
  EXPECT_FALSE(PeerIsThisUser(-1));
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  EXPECT_FALSE(PeerIsThisUser(pipeEnds[0]));  // no socket
  close(pipeEnds[0]);
  close(pipeEnds[1]);
}

TEST(HandOver, AMessageNamesOneAbsolutePathALine) {
  using Files = std::vector<std::string>;
  const std::string longLine = "/" + std::string(kMaxHandOverMessage, 'a');
  const struct {
    const char* what;
    std::string message;
    Files files;
  } cases[] = {
      {"one file", "/home/u/ring.ozd\n", {"/home/u/ring.ozd"}},
      {"no line end", "/home/u/ring.ozd", {"/home/u/ring.ozd"}},
      {"two files, CR LF", "/a b/c.ozd\r\n/d.ozd\r\n", {"/a b/c.ozd", "/d.ozd"}},
      {"UTF-8 is kept", "/home/u/Bague_\xC3\xA9t\xC3\xA9.ozd\n", {"/home/u/Bague_\xC3\xA9t\xC3\xA9.ozd"}},
      {"empty lines and relative paths", "\n\nring.ozd\n../x.ozd\n/y.ozd\n", {"/y.ozd"}},
      {"a NUL byte", std::string("/a\0b.ozd\n/c.ozd\n", 16), {"/c.ozd"}},
      {"nothing", "", {}},
      {"a line longer than a message", "/first.ozd\n" + longLine + "\n/after.ozd\n", {"/first.ozd"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseHandOverMessage(c.message.data(), c.message.size()), c.files) << c.what;
  EXPECT_EQ(ParseHandOverMessage(nullptr, 5), Files{});
}

// A name travels as its bytes are, whatever their encoding, and arrives whole as one name; a name
// that would arrive as something else (a folder "a\n" of an unpacked archive) is not sent at all.
TEST(HandOver, ANameArrivesWholeOrIsNotSent) {
  const struct {
    const char* what;
    std::string file;
    bool travels;
  } cases[] = {
      {"a plain name", "/home/u/ring.ozd", true},
      {"a Latin-1 name", "/home/u/caf\xE9.ozd", true},
      {"blanks and a CR inside", "/home/u/a b\rc.ozd", true},
      {"a folder with a line break", "/home/u/dl/a\n/home/u/clicked.ozd", false},
      {"a name ending in CR", "/home/u/ring.ozd\r", false},
      {"a NUL byte", std::string("/home/u/a\0b.ozd", 15), false},
      {"a relative name", "ring.ozd", false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    const std::string message = HandOverMessage(c.file);
    EXPECT_EQ(!message.empty(), c.travels) << c.what;
    if (!message.empty()) {
      EXPECT_EQ(ParseHandOverMessage(message.data(), message.size()), std::vector<std::string>{c.file}) << c.what;
    }
  }
}

}  // namespace

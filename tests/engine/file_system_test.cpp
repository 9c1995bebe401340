/*
 * Exercises the file layer on real temporary folders: whole and partial reads, atomic writes,
 * clearing of stale temporaries, keeping a bad file aside, the change hook and folders held in
 * memory. Tests set up the disk with std::filesystem or TempFolder, act through the files
 * functions, then look at the disk directly again, because those functions can answer from memory
 * when a write has failed or a folder is kept there. The hook is shared state, so the test that
 * sets one also clears it.
 */
#include "engine/file_system.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/log_capture.h"
#include "tests/engine/temp_folder.h"
#include "engine/log.h"

namespace sb {
namespace {
namespace fs = std::filesystem;
using test::TempFolder;

// Every path under the root with its bytes ("<dir>" for folders), to prove a failed write changed nothing.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  // A sorted map makes two snapshots comparable whatever order the folder is walked in.
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    entries[entry.path().string()] = entry.is_directory() ? "<dir>" : TempFolder::ReadText(entry.path());
  return entries;
}

TEST(FileSystem, WriteAtomicCreatesFoldersAndReadAllReturnsTheBytes) {
  TempFolder temp;
  fs::path file = temp / "a" / "b" / "data.bin";
  // The explicit length of 8 keeps the zero byte inside; built from the literal alone, the string
  // would end after "one".
  std::string bytes("one\0two\n", 8);
  ASSERT_TRUE(files::WriteAtomic(file, bytes));
  EXPECT_EQ(files::ReadAll(file), bytes);
  // Shorter than the first contents (6 bytes against 8), so any tail left from them would show in
  // the next read.
  ASSERT_TRUE(files::WriteAtomic(file, "second"));
  EXPECT_EQ(files::ReadAll(file), "second");
  // Only the target is left: no temporary files beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

// Things that are not a small regular file: each is refused at once (a pipe without a writer would
// block a plain open; /dev/zero never ends) with a reason.
struct RefusedReadCase {
  const char* name;
  // A part of the expected reason, not the whole text.
  const char* problem;
  // Makes the thing to be refused under the root and returns the path to read.
  std::function<fs::path(const fs::path& root)> prepare;
};

class ReadAllRefuses : public testing::TestWithParam<RefusedReadCase> {};

TEST_P(ReadAllRefuses, WithoutBlockingOrReadingPastTheLimit) {
  TempFolder temp;
  fs::path file = GetParam().prepare(temp.Path());
  std::string problem;
  // The limit of 1024 bytes is the one named in the over-the-limit case's reason.
  EXPECT_EQ(files::ReadAll(file, 1024, &problem), std::nullopt);
  EXPECT_NE(problem.find(GetParam().problem), std::string::npos) << problem;
}

INSTANTIATE_TEST_SUITE_P(
    FileSystem, ReadAllRefuses,
    testing::Values(RefusedReadCase{"NamedPipe", "not a regular file",
                                    [](const fs::path& root) {
                                      ::mkfifo((root / "pipe").c_str(), 0600);
                                      return root / "pipe";
                                    }},
                    RefusedReadCase{"LinkToDevZero", "not a regular file",
                                    [](const fs::path& root) {
                                      // The path itself is only a link, so the refusal has to
                                      // judge what the link leads to.
                                      fs::create_symlink("/dev/zero", root / "zero");
                                      return root / "zero";
                                    }},
                    RefusedReadCase{"Folder", "not a regular file", [](const fs::path& root) { return root; }},
                    RefusedReadCase{"OverTheLimit", "larger than 1024 bytes",
                                    [](const fs::path& root) {
                                      // One byte over the limit; the next test shows that exactly
                                      // 1024 bytes are still read.
                                      TempFolder::WriteText(root / "big", std::string(1025, 'x'));
                                      return root / "big";
                                    }},
                    RefusedReadCase{"Missing", "cannot be read", [](const fs::path& root) { return root / "no"; }}),
    [](const testing::TestParamInfo<RefusedReadCase>& param) { return param.param.name; });

TEST(FileSystem, ReadAllTakesAFileOfExactlyTheLimit) {
  TempFolder temp;
  TempFolder::WriteText(temp / "full", std::string(1024, 'x'));
  EXPECT_EQ(files::ReadAll(temp / "full", 1024), std::string(1024, 'x'));
}

// A file's start, from disk or from a folder kept in memory: as much as asked for, or the whole of
// a shorter file; what is not a regular file is refused as a whole read refuses it.
TEST(FileSystem, ReadStartTakesTheFirstBytesOfAnyLength) {
  TempFolder temp;
  std::string bytes(40000, 'x');
  bytes[0] = 'a';
  // The last byte within a 20000-byte read: a start cut one byte short would lose this mark, and
  // one byte too many would make the result longer than the expected substring.
  bytes[19999] = 'b';
  TempFolder::WriteText(temp / "long", bytes);
  EXPECT_EQ(files::ReadStart(temp / "long", 20000), bytes.substr(0, 20000));
  EXPECT_EQ(files::ReadStart(temp / "long", 50000), bytes);
  std::string problem;
  // A folder gives no bytes and a reason, even though only 10 bytes were asked for.
  EXPECT_EQ(files::ReadStart(temp.Path(), 10, &problem), std::nullopt);
  EXPECT_NE(problem.find("not a regular file"), std::string::npos) << problem;
  fs::path root = temp / "memory";
  files::KeepInMemory(root.string() + "/");
  // From here the same calls are served from memory: 4 of the 6 bytes give "abcd", and asking for
  // 40 gives all six.
  ASSERT_TRUE(files::WriteAtomic(root / "kept", "abcdef"));
  EXPECT_EQ(files::ReadStart(root / "kept", 4), "abcd");
  EXPECT_EQ(files::ReadStart(root / "kept", 40), "abcdef");
  EXPECT_EQ(files::ReadStart(root / "none", 4), std::nullopt);
}

TEST(FileSystem, StaleTemporariesOfOurWritesAreRemovedAndNothingElse) {
  TempFolder temp;
  const fs::path file = temp / "prefs.json";
  // The shape that counts as ours: a dot, the target's name, ".tmp-" and exactly six characters.
  const std::vector<std::string> ours = {".prefs.json.tmp-a1B2c3", ".prefs.json.tmp-XXXXXX"};
  // Each name misses that shape in one way: the target itself, seven characters at the end,
  // another target's name, no leading dot, and a file kept aside rather than a temporary.
  const std::vector<std::string> others = {"prefs.json",          ".prefs.json.tmp-toolong", ".other.json.tmp-a1B2c3",
                                           "prefs.json.tmp-a1B2c3", ".prefs.json.bad-1"};
  for (const auto& name : ours) TempFolder::WriteText(temp / name, "half");
  for (const auto& name : others) TempFolder::WriteText(temp / name, "keep");
  fs::create_directories(temp / "sub");
  // The right name in the wrong place: only the target's own folder is cleared, not the folders
  // below it.
  TempFolder::WriteText(temp / "sub" / ".prefs.json.tmp-a1B2c3", "keep");
  files::RemoveStaleTemps(file);
  for (const auto& name : ours) EXPECT_FALSE(fs::exists(temp / name)) << name;
  for (const auto& name : others) EXPECT_TRUE(fs::exists(temp / name)) << name;
  EXPECT_TRUE(fs::exists(temp / "sub" / ".prefs.json.tmp-a1B2c3"));
}

// Another game writing the same folder is alive: its temporary is about to be renamed in.
TEST(FileSystem, ATemporaryOfALiveWriterIsLeftAndOneOfAKilledWriterRemoved) {
  TempFolder temp;
  // A child that ends at once supplies the id of a dead writer. It is waited for below, since an
  // ended child keeps its process id until it is reaped and could still pass for alive.
  pid_t gone = ::fork();
  // Leaves without running the exit handlers or the remaining tests a second time in the child.
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  // The parent process is a live writer other than this one. In these names the writer's process
  // id stands between ".tmp-" and the six characters.
  const std::string live = ".prefs.json.tmp-" + std::to_string(::getppid()) + "-a1B2c3";
  const std::string mine = ".prefs.json.tmp-" + std::to_string(::getpid()) + "-d4E5f6";
  const std::string killed = ".prefs.json.tmp-" + std::to_string(gone) + "-a1B2c3";
  for (const std::string& name : {live, mine, killed}) TempFolder::WriteText(temp / name, "half");
  test::LogCapture log;
  files::RemoveStaleTemps(temp / "prefs.json");
  EXPECT_TRUE(fs::exists(temp / live));
  EXPECT_TRUE(fs::exists(temp / mine)) << "another game of this process may be writing";
  EXPECT_FALSE(fs::exists(temp / killed));
}

// A full disk, a folder in the way: the game reads back what it wrote, so a reload starts where
// the player was, and each read or write tries the disk again.
TEST(FileSystem, AFailedWriteIsReadBackAndWrittenAtTheNextChanceWithOneLineEachWay) {
  TempFolder temp;
  test::LogCapture log;
  const fs::path file = temp / "PlayerData.json";
  ASSERT_TRUE(files::WriteAtomic(file, "old"));
  fs::remove(file);
  // A folder with something in it cannot be replaced by renaming a file over it, so each write
  // below fails.
  fs::create_directories(file / "in the way");
  for (const char* contents : {"run 1", "run 2", "run 3"}) EXPECT_FALSE(files::WriteAtomic(file, contents));
  // The disk holds a folder at this path, so the answer comes from memory, and the last of the
  // three failed writes wins.
  EXPECT_EQ(files::ReadAll(file), "run 3");
  EXPECT_TRUE(files::Exists(file));
  EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "one line when writes start failing";
  EXPECT_TRUE(log.Has(LogLevel::Error, {"Cannot write", file.string()}));
  // With the obstacle gone, the next read both returns the kept contents and writes them out.
  fs::remove_all(file);
  EXPECT_EQ(files::ReadAll(file), "run 3");
  EXPECT_EQ(TempFolder::ReadText(file), "run 3") << "the read took its chance to write";
  EXPECT_TRUE(log.Has(LogLevel::Info, {file.string(), "again"}));
  EXPECT_TRUE(files::WriteAtomic(file, "run 4"));
  EXPECT_EQ(TempFolder::ReadText(file), "run 4");
  // Still the single line from the first failure: neither the later failures nor the recovery
  // added another error.
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST(FileSystem, ANewFileNeverReplacesOneThere) {
  TempFolder temp;
  const fs::path file = temp / "signing_key";
  EXPECT_EQ(files::CreateNew(file, "first", 0600), files::NewFile::Created);
  // A file already there is reported as Exists, a result of its own, and keeps its first contents.
  EXPECT_EQ(files::CreateNew(file, "second", 0600), files::NewFile::Exists);
  EXPECT_EQ(TempFolder::ReadText(file), "first");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file-type bits, leaving the permissions: read and write for the owner
  // alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1) << "no temporary left";
}

TEST(FileSystem, ReadAllOfMissingOrFolderIsEmpty) {
  TempFolder temp;
  EXPECT_EQ(files::ReadAll(temp / "missing"), std::nullopt);
  // A folder reads as nothing although Exists, below, says it is there, so Exists does not promise
  // that a read will succeed.
  EXPECT_EQ(files::ReadAll(temp.Path()), std::nullopt);
  EXPECT_FALSE(files::Exists(temp / "missing"));
  EXPECT_TRUE(files::Exists(temp.Path()));
}

struct FailedWriteCase {
  const char* name;
  bool needsPermissions;                                 // root ignores folder permissions
  std::function<fs::path(const fs::path& root)> prepare;  // returns the target
};

class WriteAtomicFailure : public testing::TestWithParam<FailedWriteCase> {};

TEST_P(WriteAtomicFailure, LeavesEverythingAsItWasAndLogsTheFile) {
  // Root writes into a read-only folder regardless, so the expected failure would not happen.
  if (GetParam().needsPermissions && ::geteuid() == 0) GTEST_SKIP() << "root can write read-only folders";
  TempFolder temp;
  fs::path target = GetParam().prepare(temp.Path());
  // Taken after prepare, so that the files it made are part of what must survive.
  auto before = Snapshot(temp.Path());
  test::LogCapture capture;
  EXPECT_FALSE(files::WriteAtomic(target, "new contents"));
  EXPECT_TRUE(capture.Has(LogLevel::Error, {target.string()}));
  // The snapshot looks at the disk itself, so it would also catch a temporary left behind by the
  // failed write.
  EXPECT_EQ(Snapshot(temp.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    FileSystem, WriteAtomicFailure,
    testing::Values(
        FailedWriteCase{"TargetIsAFolder", false,
                        [](const fs::path& root) {
                          // The file inside keeps the folder from being empty, and shows whether
                          // the failed write disturbed it.
                          fs::create_directories(root / "prefs.json");
                          TempFolder::WriteText(root / "prefs.json" / "inside", "keep");
                          return root / "prefs.json";
                        }},
        FailedWriteCase{"ParentIsAFile", false,
                        [](const fs::path& root) {
                          // A plain file stands where the parent folder should be, so the folder
                          // cannot be created.
                          TempFolder::WriteText(root / "plain", "keep");
                          return root / "plain" / "prefs.json";
                        }},
        FailedWriteCase{"FolderIsReadOnly", true,
                        [](const fs::path& root) {
                          fs::create_directories(root / "locked");
                          // Written before the folder loses its write permission. Mode 0555 still
                          // lets the snapshot list and read it, but no file can be created or
                          // renamed inside.
                          TempFolder::WriteText(root / "locked" / "prefs.json", "old contents");
                          ::chmod((root / "locked").c_str(), 0555);
                          return root / "locked" / "prefs.json";
                        }}),
    [](const testing::TestParamInfo<FailedWriteCase>& param) { return param.param.name; });

// "YYYYMMDD-HHMMSS"
bool IsStamp(std::string_view text) {
  // Eight digits, a dash at index 8 and six digits make 15 characters; the length is tested first,
  // so text[8] exists.
  if (text.size() != 15 || text[8] != '-') return false;
  // Characters are cast to unsigned char because isdigit is undefined for negative values other
  // than EOF.
  for (size_t i = 0; i < text.size(); ++i)
    if (i != 8 && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

TEST(FileSystem, KeepAsideRenamesBesideWithStampAndCounter) {
  TempFolder temp;
  fs::path bad = temp / "prefs.json";
  // One fixed time for all three calls gives them the same stamp, which forces the counter.
  const std::time_t when = 1700000000;
  std::vector<fs::path> aside;
  for (const char* contents : {"first", "second", "third"}) {
    TempFolder::WriteText(bad, contents);
    aside.push_back(files::KeepAside(bad, when));
    // The original name is free again after each call, so the next round can write a new file
    // there.
    EXPECT_FALSE(fs::exists(bad));
    EXPECT_EQ(TempFolder::ReadText(aside.back()), contents);
  }
  EXPECT_EQ(aside[0].parent_path(), temp.Path());
  const std::string name = aside[0].filename().string();
  // "prefs.json.bad-" is 15 characters long, so the stamp starts at index 15. Only its shape is
  // checked, not the time it shows.
  EXPECT_TRUE(name.starts_with("prefs.json.bad-") && IsStamp(name.substr(15))) << name;
  // The first file has no counter; the second to want the same name gets -2, not -1.
  EXPECT_EQ(aside[1].string(), aside[0].string() + "-2");
  EXPECT_EQ(aside[2].string(), aside[0].string() + "-3");
}

TEST(FileSystem, KeepAsideOfMissingFileLogsAndReturnsEmpty) {
  TempFolder temp;
  test::LogCapture capture;
  // The empty path is the only sign of failure the caller gets besides the log line.
  EXPECT_TRUE(files::KeepAside(temp / "gone.json").empty());
  EXPECT_TRUE(capture.Has(LogLevel::Error, {"gone.json"}));
}

// The hook is what flushes a persisted folder: it must see each change that happened, and none that failed.
TEST(FileSystem, ChangeHookSeesEachReplacedOrKeptAsideFileAndNoFailedWrite) {
  TempFolder temp;
  std::vector<fs::path> changed;
  // The hook holds a reference to a local vector, so it must be cleared before the test returns.
  files::SetChangeHook([&](const fs::path& file) { changed.push_back(file); });
  fs::path file = temp / "prefs.json";
  ASSERT_TRUE(files::WriteAtomic(file, "{}"));
  ASSERT_TRUE(fs::create_directory(temp / "taken"));
  {
    test::LogCapture quiet;
    EXPECT_FALSE(files::WriteAtomic(temp / "taken", "x"));  // a folder is in the way: nothing changed
    EXPECT_TRUE(files::KeepAside(temp / "gone.json").empty());
  }
  fs::path aside = files::KeepAside(file);
  files::SetChangeHook(nullptr);
  // Written after the hook was cleared, so it must not appear in the list.
  ASSERT_TRUE(files::WriteAtomic(file, "{}"));
  // Two changes in order: the write under the target's name, then the kept-aside file under its
  // new name rather than the old one.
  EXPECT_EQ(changed, (std::vector<fs::path>{file, aside}));
}

// A re-play's folder: what it writes there stays in memory, and the disk under it is never read.
TEST(FileSystem, AFolderKeptInMemoryTouchesNoDiskUnderItAndLeavesTheRestAlone) {
  TempFolder temp;
  fs::path root = temp / "memory";
  ASSERT_TRUE(files::WriteAtomic(root / "on-disk.json", "disk"));  // there before the folder is kept in memory
  ASSERT_TRUE(files::WriteAtomic(temp / "asset.json", "asset"));
  // Taken before the folder goes into memory and compared at the end, to show that nothing done in
  // between reached the disk.
  std::map<std::string, std::string> before = Snapshot(temp.Path());
  files::KeepInMemory(root.string() + "/");
  EXPECT_TRUE(files::InMemory(root / "data" / "prefs.json"));
  // Shares the letters of the folder's name but not the slash after them, so it lies outside.
  EXPECT_FALSE(files::InMemory(temp / "memory-not"));
  EXPECT_FALSE(files::ReadAll(root / "on-disk.json")) << "the disk under it is not read";
  ASSERT_TRUE(files::WriteAtomic(root / "data" / "prefs.json", "{}"));
  EXPECT_EQ(files::ReadAll(root / "data" / "prefs.json"), "{}");
  // The two bytes of "{}" exceed a cap of 1.
  EXPECT_FALSE(files::ReadAll(root / "data" / "prefs.json", 1)) << "the size cap holds in memory too";
  // A folder in memory exists because a kept file lies below it; "dat" merely begins the same way
  // and matches no whole folder name.
  EXPECT_TRUE(files::Exists(root / "data"));
  EXPECT_FALSE(files::Exists(root / "dat"));
  // In memory the file is dropped rather than renamed, so here an empty path does not mean that
  // the file stayed where it was.
  EXPECT_TRUE(files::KeepAside(root / "data" / "prefs.json").empty());
  EXPECT_FALSE(files::Exists(root / "data" / "prefs.json"));
  EXPECT_EQ(files::ReadAll(temp / "asset.json"), "asset") << "files elsewhere are read as before";
  EXPECT_EQ(Snapshot(temp.Path()), before);
}

}  // namespace
}  // namespace sb

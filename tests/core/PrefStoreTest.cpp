/*
 * Tests PrefStore, a map from key to a typed value (int, real or string) kept as text with one
 * "key value" line per entry. It also tests the global store behind the Prefs functions, which
 * keep it in res/prefs.txt under the current folder. parse returns the number of malformed lines
 * and keeps all the others. serialize writes keys in byte order and escapes whatever the reader
 * could not take back, so parse, load and save round-trip. load and save report paths that are not
 * regular files, and child processes check that a file unreadable at the start is left as it was
 * at the quit.
 */
#include "core/PrefStore.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Prefs.h"

namespace {

// Passes the bytes with their length, not as a C string, so an embedded NUL reaches the parser.
uint32_t Parse(PrefStore* store, const std::string& text) {
  return store->parse(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Binary mode returns line ends such as "\r\n" unchanged.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// trunc ensures that shorter content leaves no old tail behind.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Gives each test name and process id its own folder, emptied first, so reruns start clean; a
// failing shell command fails the calling test.
std::string TempFolder(const char* name) {
  std::string dir = testing::TempDir() + "varn_prefs_" + name + "_" + std::to_string(getpid());
  std::string cmd = "rm -rf '" + dir + "' && mkdir -p '" + dir + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return dir;
}

// What one key holds after parsing, as text: "int:2", "real:2.5", "str:x" or
// "absent".
std::string Describe(const PrefStore& store, const std::string& key) {
  auto it = store.entries().find(key);
  if (it == store.entries().end()) return "absent";
  const PrefValue& v = it->second;
  if (v.type == kPrefInt) return "int:" + std::to_string(v.integer);
  if (v.type == kPrefReal) {
    char buf[64];
    // %g prints 2.5 as "2.5" and 1e11 as "1e+11", the forms the table expects.
    std::snprintf(buf, sizeof(buf), "real:%g", v.real);
    return buf;
  }
  return "str:" + v.text;
}

TEST(PrefStore, ReadsEachLineFormAsTheTableSays) {
  struct Case {
    std::string file;
    std::string key;
    std::string expected;
    uint32_t malformed;
  };
  // A line is a key, one space, then a number or a quoted string, then "\n", "\r\n" or a lone
  // "\r". Trailing white space, a tab separator, an empty value or a leading space makes the line
  // malformed. An integer outside int32 becomes a real. A string runs to the last quote before the
  // line end. A backslash, x and two hex digits decode in keys and values; any other backslash is
  // literal. A NUL byte is refused, and a last line with no line end is dropped without being
  // counted.
  const Case cases[] = {
      {"Scale 2\n", "Scale", "int:2", 0},
      {"Scale 2.5\n", "Scale", "real:2.5", 0},
      {"Scale -7\r\n", "Scale", "int:-7", 0},
      {"Scale 3\r", "Scale", "int:3", 0},
      {"Scale  4\n", "Scale", "int:4", 0},  // the number may start after white space
      {"Scale 1e3\n", "Scale", "real:1000", 0},
      {"Scale 99999999999\n", "Scale", "real:1e+11", 0},  // beyond int32: a Real
      {"Scale -2147483648\n", "Scale", "int:-2147483648", 0},
      {"Scale 2 \n", "Scale", "absent", 1},
      {"Scale\t4\n", "Scale", "absent", 1},
      {"Scale  \n", "Scale", "absent", 1},
      {"Scale \n", "Scale", "absent", 1},
      {"Scale abc\n", "Scale", "absent", 1},
      {"Scale 1,5\n", "Scale", "absent", 1},
      {"Zoom 1.5", "Zoom", "absent", 0},  // no line end: not read
      {"Name \"\"\n", "Name", "str:", 0},
      {"Name \"a b\"\n", "Name", "str:a b", 0},
      {"Name \"2\"\n", "Name", "str:2", 0},
      {"Name \"a\"b\"\n", "Name", "str:a\"b", 0},  // text up to the last quote
      {"Name \"say \"hi\"\"\n", "Name", "str:say \"hi\"", 0},
      {"Name \"tab\there\"\n", "Name", "str:tab\there", 0},
      {"Name \"\xFF\xFF\xFF\xFF\"\n", "Name", "str:\xFF\xFF\xFF\xFF", 0},
      {"Name \"\n", "Name", "absent", 1},
      {"Name \"x\" \n", "Name", "absent", 1},
      {"Name \"open\n", "Name", "absent", 1},
      {"Name \"caf\xC3\xA9\"\n", "Name", "str:caf\xC3\xA9", 0},
      {"Name \"say \\x22hi\\x22\"\n", "Name", "str:say \"hi\"", 0},
      {"Name \"C:\\Games\\x5c\"\n", "Name", "str:C:\\Games\\", 0},  // a lone backslash is literal
      {"Name \"\\x4\"\n", "Name", "str:\\x4", 0},
      {std::string("Name \"a\0b\"\n", 11), "Name", "absent", 1},
      {"Key\\x20Sp 1\n", "Key Sp", "int:1", 0},
      {" Lead 1\n", "Lead", "absent", 1},
      {"\n\r\n\r", "", "absent", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    PrefStore store;
    // Each case gets a fresh store, so no key can carry over into the next case.
    EXPECT_EQ(Parse(&store, c.file), c.malformed);
    EXPECT_EQ(Describe(store, c.key), c.expected);
  }
}

TEST(PrefStore, SkipsAMalformedLineAndKeepsReadingTheRest) {
  PrefStore store;
  store.setInt("Later", 99);  // a default the file overrides
  // Two of the five lines are bad. The three good ones load, "Later" replaces the default, and the
  // bad keys leave no entry.
  EXPECT_EQ(Parse(&store, "A 1\nBroken 2 \nC \"x\"\nAlso broken\nLater 5\n"), 2u);
  EXPECT_EQ(Describe(store, "A"), "int:1");
  EXPECT_EQ(Describe(store, "C"), "str:x");
  EXPECT_EQ(Describe(store, "Later"), "int:5");
  EXPECT_EQ(store.entries().size(), 3u);
}

TEST(PrefStore, WrongTypeReadsAsAbsentExceptIntAsReal) {
  PrefStore store;
  store.setInt("X", 3);
  store.setString("S", "t");
  std::string text = "unchanged";
  int32_t i = -1;
  double d = -1;
  // A getter of the wrong type returns false and does not write its output.
  EXPECT_FALSE(store.getString("X", &text));
  EXPECT_EQ(text, "unchanged");
  // An int does read as a real, converted; this is the only cross-type read the test accepts.
  EXPECT_TRUE(store.getReal("X", &d));
  EXPECT_EQ(d, 3.0);
  EXPECT_FALSE(store.getInt("S", &i));
  EXPECT_FALSE(store.getReal("S", &d));
  EXPECT_EQ(i, -1);
  // d still holds 3.0 from the successful getReal, since getReal on a string did not write.
  EXPECT_EQ(d, 3.0);
  EXPECT_FALSE(store.getInt("missing", &i));
  store.setReal("X", 0.5);  // replaces the whole value
  EXPECT_FALSE(store.getInt("X", &i));
  // The integer field is reset too, so the entry keeps no stale int beside the real.
  EXPECT_EQ(store.entries().at("X").integer, 0);
}

TEST(PrefStore, StringListsEndEveryItemWithASemicolon) {
  PrefStore store;
  // Each item is followed by ';', so {"a", "b"} is stored as "a;b;" and an empty list as "".
  store.setStringList("L", {"a", "b"});
  std::string text;
  ASSERT_TRUE(store.getString("L", &text));
  EXPECT_EQ(text, "a;b;");
  store.setStringList("E", {});
  ASSERT_TRUE(store.getString("E", &text));
  EXPECT_EQ(text, "");

  store.setString("L", "a;b;c");
  std::vector<std::string> items;
  // Only items ended by ';' come back: "c", after the last ';', is dropped.
  EXPECT_TRUE(store.getStringList("L", &items));
  EXPECT_EQ(items, (std::vector<std::string>{"a", "b"}));
  store.setString("L", ";;");
  items.clear();
  EXPECT_TRUE(store.getStringList("L", &items));
  // ";;" ends two empty items.
  EXPECT_EQ(items, (std::vector<std::string>{"", ""}));

  items = {"kept"};
  // getStringList appends and is true only when the vector ends up non-empty: "E" adds nothing, so
  // the call is true with "kept" already there and false after clear.
  EXPECT_TRUE(store.getStringList("E", &items));  // earlier items count
  items.clear();
  EXPECT_FALSE(store.getStringList("E", &items));
  store.setInt("I", 1);
  // An int entry never reads as a list.
  EXPECT_FALSE(store.getStringList("I", &items));
}

TEST(PrefStore, WritesKeysInByteOrderWithThePrintfForms) {
  PrefStore store;
  store.setString("a", "x");
  store.setInt("LastOpenPath", 1);
  store.setInt("Last", -5);
  store.setReal("B", 2.5);
  store.setReal("Neg", -0.0000004);
  store.setReal("Big", 1e20);
  // Keys sort by byte value, so capitals come before lowercase and "Last" before "LastOpenPath".
  // Reals use %f's six decimals, so -0.0000004 prints as -0.000000 and 1e20 prints in full.
  EXPECT_EQ(store.serialize(),
            "B 2.500000\n"
            "Big 100000000000000000000.000000\n"
            "Last -5\n"
            "LastOpenPath 1\n"
            "Neg -0.000000\n"
            "a \"x\"\n");
}

TEST(PrefStore, WellFormedFileLoadsAndSavesBackByteIdentical) {
  const std::string file =
      "B 1\n"
      "LastOpenPath \"/home/user/tags\"\n"
      "OsWindowSizeX 1024\n"
      "Scale 2.500000\n"
      "VyrmPath \".\"\n"
      "X256BitmapBrowser.GridZoom -0.125000\n"
      "a \"x;y;\"\n";
  PrefStore store;
  // No malformed lines and a byte-identical serialize show that the writer's forms are exactly
  // what the reader takes.
  EXPECT_EQ(Parse(&store, file), 0u);
  EXPECT_EQ(store.serialize(), file);

  // The same through the file: load, save over it, the bytes are unchanged.
  std::string path = TempFolder("wellformed") + "/prefs.txt";
  WriteFile(path, file);
  PrefStore loaded;
  // true here because every line parses; a malformed line makes load false, as in the adversarial
  // test.
  EXPECT_TRUE(loaded.load(path));
  EXPECT_TRUE(loaded.save(path));
  EXPECT_EQ(ReadFile(path), file);
}

TEST(PrefStore, WriterEscapesWhatTheReaderCouldNotTakeAndEveryByteRoundTrips) {
  std::string all;
  // Every byte value except NUL, from 1 to 255.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  PrefStore store;
  store.setString("All", all);
  store.setString("Quote", "say \"hi\" \\ now");
  // The key holds a tab, a control byte, a backslash and a byte above 0x7F, so keys must be
  // escaped as well.
  store.setString(std::string("Odd key\t\x01\\\xE9").c_str(), "v");
  // The length argument keeps the NUL, which a C string would stop at.
  store.setString("Nul", std::string("a\0b", 3));
  std::string text = store.serialize();
  // A quote is written as \x22 and a backslash as \x5C. A stored "\x41" then reads back as those
  // four characters and is not decoded into one.
  EXPECT_NE(text.find("Quote \"say \\x22hi\\x22 \\x5C now\"\n"), std::string::npos);
  for (char c : text) {  // only printable ASCII and line ends
    uint8_t u = static_cast<uint8_t>(c);
    EXPECT_TRUE(u == '\n' || (u >= 0x20 && u <= 0x7E)) << int(u);
  }
  PrefStore back;
  EXPECT_EQ(Parse(&back, text), 0u);
  EXPECT_EQ(back.entries().size(), store.entries().size());
  for (const auto& [key, value] : store.entries()) {
    SCOPED_TRACE(key);
    ASSERT_EQ(back.entries().count(key), 1u);
    // Only text is compared because every value here was set with setString.
    EXPECT_EQ(back.entries().at(key).text, value.text);
  }
}

TEST(PrefStore, AdversarialFileKeepsEveryKeyThroughLoadAndSave) {
  std::string dir = TempFolder("adversarial");
  std::string path = dir + "/prefs.txt";
  // Values with inner quotes, tabs, backslashes and bytes above 0x7F, plus one line without a
  // valid value.
  WriteFile(path,
            "AutoUpResDialog.Name \"caf\xC3\xA9 \xFF\"\n"
            "AutoUpResDialog.Title \"the \"best\" one\"\n"
            "CodexGroupBox \"\xFF\xFF\xFF\xFF\"\n"
            "CodexWorkingSet \"a.arc;b.arc;\"\n"
            "Junk line without value\n"
            "LastOpenPath \"C:\\Games\\Vyrm\"\n"
            "Notes \"tab\there\"\n"
            "UseVSync 1\n"
            "VyrmPath \"/home/jos\xC3\xA9/Vyrm\"\n"
            "Zoom 1.250000\n");
  PrefStore store;
  EXPECT_FALSE(store.load(path));  // the junk line is reported...
  EXPECT_EQ(store.entries().size(), 9u);  // ...and skipped
  std::string title;
  EXPECT_TRUE(store.getString("AutoUpResDialog.Title", &title));
  EXPECT_EQ(title, "the \"best\" one");
  // The control byte must be escaped on the way out.
  store.setString("TextBox", "a \"quoted\" \x01 value");
  ASSERT_TRUE(store.save(path));

  PrefStore back;
  EXPECT_TRUE(back.load(path));
  // The nine loaded keys plus TextBox.
  ASSERT_EQ(back.entries().size(), 10u);
  for (const auto& [key, value] : store.entries()) {
    SCOPED_TRACE(key);
    ASSERT_EQ(back.entries().count(key), 1u);
    const PrefValue& b = back.entries().at(key);
    // Type and every field must survive the save and load, not just the text.
    EXPECT_EQ(b.type, value.type);
    EXPECT_EQ(b.text, value.text);
    EXPECT_EQ(b.integer, value.integer);
    EXPECT_EQ(b.real, value.real);
  }
  std::string vyrm;
  EXPECT_TRUE(back.getString("VyrmPath", &vyrm));
  EXPECT_EQ(vyrm, "/home/jos\xC3\xA9/Vyrm");
  EXPECT_EQ(back.serialize(), store.serialize());
  // No file with a ".tmp" suffix is left beside the target after a successful save.
  EXPECT_EQ(access((path + ".tmp").c_str(), F_OK), -1);
}

TEST(PrefStore, FailedSaveReportsFailureAndLeavesTheOldFile) {
  std::string dir = TempFolder("failsave");
  PrefStore store;
  store.setInt("A", 1);
  // The folder does not exist, so the save fails.
  EXPECT_FALSE(store.save(dir + "/missing/prefs.txt"));

  // The target is a folder: refused, nothing is renamed over it.
  std::string target = dir + "/prefs.txt";
  ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
  EXPECT_FALSE(store.save(target));
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // save returns an OpResult whose message quotes the path and gives the reason.
  EXPECT_EQ(store.save(target).message(), "'" + target + "': it is not a regular file");
}

// A missing file (a first start) fails quietly; anything else in the file's
// place that cannot be read is named by the reader with the reason.
TEST(PrefStore, LoadOfAFileThatCannotBeReadFailsChangesNothingAndSaysWhyUnlessMissing) {
  const std::string dir = TempFolder("unreadable");
  // A named pipe, a folder and a symbolic link to nothing stand where the file would be.
  ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
  ASSERT_EQ(symlink((dir + "/nothing").c_str(), (dir + "/dangling").c_str()), 0);
  // line has the form "level channel: text"; level 1 is what kLogWarning gives in the log test.
  struct Case {
    const char* name;
    std::string line;  // empty: none
  } const cases[] = {
      {"none.txt", ""},
      {"pipe", "1 Preferences: the preferences file '" + dir + "/pipe' was not read: it is a named pipe.\n"},
      {"folder", "1 Preferences: the preferences file '" + dir + "/folder' was not read: it is a folder.\n"},
      {"dangling", "1 Preferences: the preferences file '" + dir +
                       "/dangling' was not read: it is a symbolic link that cannot be followed (" +
                       std::strerror(ENOENT) + ").\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines;
    // The log is captured for this case only; the previous sink goes back right after load, before
    // the checks.
    LogSink previous = SetLogSink([&](int level, const std::string& channel, const std::string& text) {
      lines.push_back(std::to_string(level) + " " + channel + ": " + text);
    });
    PrefStore store;
    // A value set before a failed load must still be there afterwards.
    store.setInt("Default", 4);
    EXPECT_FALSE(store.load(dir + "/" + c.name));
    SetLogSink(std::move(previous));
    EXPECT_EQ(Describe(store, "Default"), "int:4");
    EXPECT_EQ(lines, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
  }
}

TEST(Prefs, GlobalStoreUsesResPrefsTxtInTheCurrentFolder) {
  std::string dir = TempFolder("global");
  ASSERT_EQ(mkdir((dir + "/res").c_str(), 0755), 0);
  // The global store's path is relative to the current folder, so the test enters the temporary
  // folder and later returns.
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // The global store lives across tests, so it is cleared before and after.
  GlobalPrefStore().clear();
  SetPrefString("VyrmPath", ".");
  SetPrefInt("ShowSplash", 1);
  SetPrefReal("Zoom", 0.5);
  bool saved = SavePrefs().done();
  GlobalPrefStore().clear();
  bool loaded = LoadPrefs();
  // Read before returning to the old folder, because "res/prefs.txt" is relative.
  std::string file = ReadFile("res/prefs.txt");
  ASSERT_EQ(chdir(old), 0);
  // Every result is recorded first and checked only after the old folder is restored, so a check
  // cannot end the test while the process is still in the temporary folder.
  EXPECT_TRUE(saved);
  EXPECT_TRUE(loaded);
  // Sorted keys, %f for the real and quotes for the string.
  EXPECT_EQ(file, "ShowSplash 1\nVyrmPath \".\"\nZoom 0.500000\n");
  int32_t splash = 0;
  double zoom = 0;
  std::string vyrm;
  EXPECT_TRUE(GetPrefInt("ShowSplash", &splash));
  EXPECT_TRUE(GetPrefReal("Zoom", &zoom));
  EXPECT_TRUE(GetPrefString("VyrmPath", &vyrm));
  EXPECT_EQ(splash, 1);
  EXPECT_EQ(zoom, 0.5);
  EXPECT_EQ(vyrm, ".");
  GlobalPrefStore().clear();
}

// Runs LoadPrefs, a change and SavePrefs in a child process in dir, as a
// program's start and quit would; returns SavePrefs' message ("done" when
// it wrote). As root the child runs as an account that owns dir/res but
// cannot read a file of mode 000, as a person's own account would.
std::string StartAndQuitIn(const std::string& dir) {
  int fds[2];
  // The child writes SavePrefs' message into the pipe, and the parent reads it until end of file.
  if (pipe(fds) != 0) return "no pipe";
  const pid_t child = fork();
  // Only the child changes folder, identity and global store, so the test process keeps its own.
  if (child == 0) {
    close(fds[0]);
    bool ok = chdir(dir.c_str()) == 0;
    // Supplementary groups, then the group, then the user are dropped, since after setuid the
    // process may no longer change its group; 65534 is the id the test gives ownership of res to.
    if (ok && geteuid() == 0) ok = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
    std::string message = "could not enter the folder as another account";
    if (ok) {
      GlobalPrefStore().clear();
      // A default set before LoadPrefs, which the file may override.
      SetPrefInt("ShowSplash", 0);
      // LoadPrefs' result is not checked: what matters is what SavePrefs does after it.
      LoadPrefs();
      SetPrefInt("OsWindowSizeX", 900);
      const OpResult saved = SavePrefs();
      message = saved.done() ? "done" : saved.message();
    }
    const ssize_t written = write(fds[1], message.data(), message.size());
    // _exit skips the atexit handlers and buffered output copied from the parent; the exit code
    // only shows whether the whole message was written.
    _exit(written == ssize_t(message.size()) ? 0 : 1);
  }
  // The parent closes its write end so that read returns 0 once the child has closed its own.
  close(fds[1]);
  std::string message;
  char buffer[512];
  for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, size_t(got));
  close(fds[0]);
  int status = 0;
  // Reaps the child; its status is not checked, since the message is the result.
  waitpid(child, &status, 0);
  return message;
}

// The settings in a file that could not be read at the start are the user's
// still: the quit leaves the file as it was and says why. A missing file is
// made at the quit.
TEST(Prefs, AFileThatCouldNotBeReadAtTheStartIsLeftAsItWasAtTheQuit) {
  const std::string mine = "VyrmPath \"/my/game/\"\n";
  struct Case {
    const char* name;
    std::function<void(const std::string& file)> make;
    std::string message;  // of SavePrefs
    std::string after;    // the file's bytes at the end ("" for no regular file)
  };
  // When the file is missing, SavePrefs creates it from the default and the change. For an
  // unreadable file (mode 000), a pipe or a folder, SavePrefs refuses and its message repeats the
  // reason LoadPrefs met at the start.
  const Case cases[] = {
      {"missing", [](const std::string&) {}, "done", "OsWindowSizeX 900\nShowSplash 0\n"},
      {"unreadable",
       [&](const std::string& file) {
         WriteFile(file, mine);
         ASSERT_EQ(chmod(file.c_str(), 0), 0);
       },
       "'res/prefs.txt' was not read at the start (it cannot be opened (" + std::string(std::strerror(EACCES)) +
           ")), so it is left as it was",
       mine},
      {"pipe", [](const std::string& file) { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); },
       "'res/prefs.txt' was not read at the start (it is a named pipe), so it is left as it was", ""},
      {"folder", [](const std::string& file) { ASSERT_EQ(mkdir(file.c_str(), 0755), 0); },
       "'res/prefs.txt' was not read at the start (it is a folder), so it is left as it was", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = TempFolder((std::string("quit_") + c.name).c_str());
    ASSERT_EQ(mkdir((dir + "/res").c_str(), 0755), 0);
    // The other account owns its folder, as a person owns theirs.
    if (geteuid() == 0) {
      ASSERT_EQ(chown((dir + "/res").c_str(), 65534, 65534), 0);
    }
    const std::string file = dir + "/res/prefs.txt";
    c.make(file);
    struct stat before {};
    // The inode before and after shows whether the entry was replaced, as a rename over it would
    // do.
    const bool existed = lstat(file.c_str(), &before) == 0;
    EXPECT_EQ(StartAndQuitIn(dir), c.message);
    struct stat after {};
    ASSERT_EQ(lstat(file.c_str(), &after), 0);
    if (existed) {
      EXPECT_EQ(after.st_ino, before.st_ino) << "nothing was renamed over it";
    }
    if (!c.after.empty()) {
      // Mode 000 also blocks this read unless running as root, so the file is made readable before
      // its bytes are compared.
      chmod(file.c_str(), 0644);
      EXPECT_EQ(ReadFile(file), c.after);
    }
  }
}

}  // namespace

namespace {

TEST(Prefs, StringListsThroughTheGlobalStore) {
  GlobalPrefStore().clear();
  StringArray items;
  items.append("a.arc");
  items.append("b.arc");
  // Stored like setStringList, with each item followed by ';'.
  SetPrefStringList("CodexWorkingSet", &items);
  std::string text;
  EXPECT_TRUE(GetPrefString("CodexWorkingSet", &text));
  EXPECT_EQ(text, "a.arc;b.arc;");
  StringArray out;
  out.append("before");
  // Appends, so "before" stays first and the two items follow, which makes out[2] the last item.
  EXPECT_TRUE(GetPrefStringList("CodexWorkingSet", &out));
  ASSERT_EQ(out.length, 3u);
  EXPECT_EQ(out[2], "b.arc");
  SetPrefString("Empty", "no separator");
  StringArray none;
  // A string without ';' holds no complete item, so nothing is added and the call is false.
  EXPECT_FALSE(GetPrefStringList("Empty", &none));
  EXPECT_FALSE(GetPrefStringList("Missing", &none));
  SetPrefInt("Number", 3);
  EXPECT_FALSE(GetPrefStringList("Number", &none));
  // None of the three failing calls added to none.
  EXPECT_EQ(none.length, 0u);
  GlobalPrefStore().clear();
}

}  // namespace

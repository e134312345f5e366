/*
 * Tests OpenRegularFileStat, which returns a descriptor together with the file's stat only for a
 * regular file, and otherwise returns -1 with the reason in words. A fresh folder holds a 77-byte
 * file, a named pipe, a subfolder and no "missing" entry. Each is opened once, and the folder is
 * removed at the end.
 */
#include "core/RegularFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

TEST(RegularFile, OpenWithStatusKeepsOnlyRegularFilesAndDescribesThem) {
  std::string folder = testing::TempDir() + "regular_file_test.XXXXXX";
  // mkdtemp replaces XXXXXX in place, so the string then names the folder it created.
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::string base = folder;
  std::ofstream(base + "/file", std::ios::binary) << std::string(77, 'x');
  ASSERT_EQ(mkfifo((base + "/pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((base + "/sub").c_str(), 0700), 0);
  struct Case {
    const char* name;
    const char* why;  // null: opened
  } cases[] = {{"file", nullptr}, {"pipe", "it is a named pipe"}, {"sub", "it is a folder"},
               {"missing", "it cannot be opened (No such file or directory)"}};
  for (const Case& c : cases) {
    struct stat st{};
    std::string why;
    // A named pipe without a writer must not stall the call.
    int fd = OpenRegularFileStat(-1, base + "/" + c.name, &st, &why);
    if (!c.why) {
      ASSERT_GE(fd, 0) << c.name << ": " << why;
      EXPECT_EQ(st.st_size, 77) << "the status comes with the descriptor";
      char bytes[80];
      // Asking for 80 bytes from offset 0 returns 77, the whole file.
      EXPECT_EQ(pread(fd, bytes, sizeof bytes, 0), 77) << "a regular file reads whole though opened non-blocking";
      close(fd);
    } else {
      EXPECT_EQ(fd, -1) << c.name;
      EXPECT_EQ(why, c.why) << c.name;
    }
  }
  std::system(("rm -rf '" + base + "'").c_str());
}

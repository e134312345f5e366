// A fresh temporary folder per test, removed afterwards, with helpers that
// make files and folders in it by relative path.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

class TempTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "varn_tree_XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    root = pattern + "/";
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + root + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string path(const std::string& rel) const { return root + rel; }
  void file(const std::string& rel, const std::string& bytes = "") const {
    FILE* f = std::fopen(path(rel).c_str(), "wb");
    ASSERT_NE(f, nullptr) << rel;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  void folder(const std::string& rel) const { ASSERT_EQ(mkdir(path(rel).c_str(), 0755), 0) << rel; }
  bool isFolder(const std::string& rel) const {
    struct stat st;
    return stat(path(rel).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  std::string root;  // ends in '/'
};

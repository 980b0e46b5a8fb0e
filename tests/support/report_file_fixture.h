// What the report file tests share: a fresh directory to work in, the
// report written as the program writes it, and children to run it in as
// another user or under limits.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "calc/report.h"
#include "platform/devices.h"
#include "support/child_process.h"
#include "support/file_bytes.h"

namespace quobex::testing {

namespace fs = std::filesystem;

inline void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

inline ino_t inodeOf(const fs::path& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The failure a report ends with, 0 when it is written.
inline int reportFailure(const std::string& customer, const ServerProfile& profile = {}) {
  StopSource stop;
  MachineDevices devices = makeMachineDevices(stop);
  OutputChannels channels(*devices.printers, *devices.files);
  try {
    writeReport(channels, OutputDestination::ReportFile, customer, computeRamRequirement(profile),
                profile);
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.cause, EndCause::Failure);
    EXPECT_EQ(longFailureLine(end).rfind(
                  std::string(failureText(end.number)) + " in module QUOBEX3  at address ", 0),
              0u)
        << longFailureLine(end);
    return end.number;
  }
  return 0;
}

// Runs the action in a child process and gives its exit status, or -1 when
// it was killed.
inline int inChild(const std::function<int()>& action) {
  const int status = ChildProcess::run(action).wait();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr int kCannotRun = 99;

// Runs the action in a child process as the user "nobody" when run as root,
// else as the user running the tests; gives the action's result.
inline int asUnprivilegedUser(const std::function<int()>& action) {
  const passwd* nobody = getpwnam("nobody");
  if (getuid() == 0 && nobody == nullptr) return kCannotRun;
  const uid_t uid = nobody != nullptr ? nobody->pw_uid : 0;
  const gid_t gid = nobody != nullptr ? nobody->pw_gid : 0;
  return inChild([&] {
    if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) {
      return kCannotRun;
    }
    return action();
  });
}

class ReportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quobex-report-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    previous = fs::current_path();
    fs::current_path(directory);
  }
  void TearDown() override {
    fs::current_path(previous);
    std::error_code ignored;
    fs::permissions(directory, fs::perms::owner_all, ignored);
    fs::remove_all(directory, ignored);
  }

  // Nothing but the named entries is left in the directory: no temporary
  // file survives.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path directory;
  fs::path previous;
  const std::string oldReport = "the previous report\r\n\f\r\n";
};

}  // namespace quobex::testing

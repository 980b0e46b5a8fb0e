// Runs the program as a script would: its own session without a terminal,
// standard input from the given bytes, standard output and error caught.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/file_bytes.h"

namespace quobex::testing {

struct ProgramRun {
  int status = -1;  // -1: killed, or could not be started
  std::string output;
  std::string errors;
};

struct RunOptions {
  std::filesystem::path workingDirectory = std::filesystem::current_path();
  std::string input;
  bool asNobody = false;  // when run as root: as the user "nobody"
};

inline ProgramRun runQuobex(const std::vector<std::string>& arguments,
                            const RunOptions& options = {}) {
  char pattern[] = "/tmp/quobex-run-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return {};
  const std::filesystem::path scratch = pattern;
  const std::string in = scratch / "in", out = scratch / "out", err = scratch / "err";
  { std::ofstream(in, std::ios::binary) << options.input; }
  const int inFd = ::open(in.c_str(), O_RDONLY);
  const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const passwd* nobody = getpwnam("nobody");
  // "nobody" may not reach the build itself (a clone in root's home is
  // closed to others): it runs a copy in the scratch folder, open to all.
  std::string program = QUOBEX_BINARY;
  if (options.asNobody && getuid() == 0) {
    program = scratch / "quobex";
    std::error_code failed;
    std::filesystem::copy_file(QUOBEX_BINARY, program, failed);
    using std::filesystem::perms;
    const perms openToAll = perms::owner_all | perms::group_read | perms::group_exec |
                            perms::others_read | perms::others_exec;
    std::filesystem::permissions(scratch, openToAll, failed);
    std::filesystem::permissions(program, openToAll, failed);
  }
  ChildSetup setup;
  setup.input = inFd;
  setup.output = outFd;
  setup.errors = errFd;
  setup.workingDirectory = options.workingDirectory;
  setup.environment = {"LANG=C.UTF-8"};
  if (options.asNobody && getuid() == 0) {
    setup.prepare = [nobody] {
      return nobody != nullptr && setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 &&
             setuid(nobody->pw_uid) == 0;
    };
  }
  std::vector<std::string> command{program};
  command.insert(command.end(), arguments.begin(), arguments.end());
  ChildProcess child = ChildProcess::start(command, setup);
  ::close(inFd);
  ::close(outFd);
  ::close(errFd);
  const int status = child.wait();
  ProgramRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.output = fileBytes(out);
  run.errors = fileBytes(err);
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return run;
}

}  // namespace quobex::testing

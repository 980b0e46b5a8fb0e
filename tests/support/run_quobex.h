// Runs the program as a script would: its own session without a terminal,
// standard input from the given bytes, standard output and error caught.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/file_bytes.h"

namespace quobex::testing {

struct ProgramRun {
  int status = -1;  // -1: killed, or could not be started
  int signal = 0;   // the signal that killed it
  std::string output;
  std::string errors;
};

struct RunOptions {
  std::filesystem::path workingDirectory = std::filesystem::current_path();
  std::string input;
  bool asNobody = false;  // when run as root: as the user "nobody"
  // Run in the child just before the program starts, its streams and
  // directory set: to change the locale, where standard output goes, ...
  std::function<void()> beforeStart;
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
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::dup2(inFd, 0);
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    if (::chdir(options.workingDirectory.c_str()) != 0) ::_exit(126);
    if (options.asNobody && getuid() == 0) {
      if (nobody == nullptr || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 ||
          setuid(nobody->pw_uid) != 0) {
        ::_exit(125);
      }
    }
    ::setenv("LANG", "C.UTF-8", 1);
    if (options.beforeStart) options.beforeStart();
    std::vector<char*> argv{program.data()};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(inFd);
  ::close(outFd);
  ::close(errFd);
  int status = 0;
  ::waitpid(child, &status, 0);
  ProgramRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.output = fileBytes(out);
  run.errors = fileBytes(err);
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return run;
}

}  // namespace quobex::testing

// The program on a pseudo-terminal of its own for the tests: send bytes and
// signals, resize, read what it writes, its modes and its end.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/renderer.h"
#include "support/child_process.h"
#include "support/pseudo_terminal.h"
#include "support/vterm_screen.h"

namespace quobex::testing {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct PtyOptions {
  // Without it the program runs in a session of its own, the
  // pseudo-terminal only its standard input, output and error.
  bool controllingTerminal = true;
  // The program leads a session of its own with the pseudo-terminal as its
  // controlling terminal (as under "xterm -e"): no shell can continue it, so
  // a SIGTSTP's stop is discarded by the system.
  bool sessionLeader = false;
  // Standard input (with `input`) stays open after those bytes.
  bool keepInputOpen = false;
  // Standard output is a pipe nobody reads: its reader has gone.
  bool outputToClosedPipe = false;
  // Files may not grow (a file size limit of 0), in this working directory.
  bool noFileGrowth = false;
  // Started in the background (as with "&"): the program stops when it
  // takes the terminal, and is then brought to the foreground (as with "fg").
  bool startInBackground = false;
  // Standard input closed, as with "<&-".
  bool closeStandardInput = false;
  // TERM for the program; nothing: TERM unset.
  std::optional<std::string> term = "xterm-256color";
  std::string workingDirectory;
  // NAME=value, set after the defaults (TERM, LANG).
  std::vector<std::string> environment;
  // The program's arguments: none starts the form.
  std::vector<std::string> arguments;
  // Signals ignored when the program starts, as nohup and "trap ''" leave them.
  std::vector<int> ignoredSignals;
};

// How long a test waits for what must come before it fails: generous, so
// that a slow machine under load fails no test that a fast one passes.
inline constexpr std::chrono::milliseconds kDeadline = std::chrono::seconds(15);

class PtyProgram {
 public:
  // Starts the program on a new pseudo-terminal; `input` set: standard input
  // is a pipe holding those bytes.
  PtyProgram(int columns, int rows, const std::string* input = nullptr, PtyOptions options = {})
      : pty_(columns, rows) {
    int inputEnds[2] = {-1, -1};
    int pidEnds[2] = {-1, -1};
    if (input && ::pipe(inputEnds) != 0) ADD_FAILURE() << "pipe";
    if (::pipe(pidEnds) != 0) ADD_FAILURE() << "pipe";
    leader_ = ChildProcess::run([&]() -> int {
      pty_.closeMaster();
      if (::login_tty(pty_.terminalSide()) != 0) return 126;
      runAsJobControlShell(input ? inputEnds : nullptr, pidEnds, options);
    });
    pty_.closeTerminal();
    if (!leader_.started()) ADD_FAILURE() << "fork";
    ::close(pidEnds[1]);
    if (::read(pidEnds[0], &pid_, sizeof pid_) != static_cast<ssize_t>(sizeof pid_)) pid_ = -1;
    ::close(pidEnds[0]);
    if (input) {
      ::close(inputEnds[0]);
      (void)!::write(inputEnds[1], input->data(), input->size());
      if (options.keepInputOpen) {
        input_ = inputEnds[1];
      } else {
        ::close(inputEnds[1]);
      }
    }
  }
  ~PtyProgram() {
    // Never kill(-1, ...): that signals every process the tests may reach.
    // The leader is killed and reaped as it goes.
    if (!ended_ && pid_ > 0) ::kill(pid_, SIGKILL);
    if (input_ >= 0) ::close(input_);
  }

  // Reads until the output holds `text`; false on timeout.
  bool waitFor(std::string_view text, std::chrono::milliseconds timeout = kDeadline) {
    const auto deadline = Clock::now() + timeout;
    while (output_.find(text, consumed_) == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0 || !readSome(static_cast<int>(left.count()))) return false;
    }
    consumed_ = output_.find(text, consumed_) + text.size();
    return true;
  }
  // Reads until the screen, as a terminal shows the output, holds `text`.
  bool waitForScreen(const std::string& text, std::chrono::milliseconds timeout = kDeadline) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      Emulator emulator;
      emulator.feed(output_);
      if (emulator.shows(text)) return true;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      readSome(static_cast<int>(std::min<long>(left.count(), 50)));
    }
  }
  void send(const std::string& bytes) { pty_.type(bytes); }
  // Sends the bytes and waits until the program has read them all; false on
  // timeout. The pseudo-terminal hands written bytes on to the program's side
  // later, so the bytes waiting there can be none before it has any: the
  // program's own count of bytes read is what tells.
  bool sendAndWaitTaken(const std::string& bytes, std::chrono::milliseconds timeout = kDeadline) {
    const long long before = bytesRead();
    send(bytes);
    const auto deadline = Clock::now() + timeout;
    while (bytesRead() < before + static_cast<long long>(bytes.size())) {
      if (before < 0 || Clock::now() >= deadline) return false;
      readSome(20);
    }
    return true;
  }
  // Closes the terminal under the program, as closing its window does.
  void closeTerminal() { pty_.closeMaster(); }
  void signal(int number) {
    if (pid_ > 0) ::kill(pid_, number);
  }
  pid_t pid() const { return pid_; }
  // Closes standard input kept open (`keepInputOpen`): the input ends.
  void closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  // Sets the terminal's modes from outside, as a shell does when it takes
  // the terminal back from a stopped job.
  void setModes(const termios& modes) { pty_.setModes(modes); }
  void resize(int columns, int rows) { pty_.resize(columns, rows); }

  // The program's wait status, reading the output meanwhile; -1 on timeout.
  int waitForEnd(std::chrono::milliseconds timeout = kDeadline) {
    const auto deadline = Clock::now() + timeout;
    while (leader_.started() && Clock::now() < deadline) {
      if (const std::optional<int> status = leader_.waitFor(std::chrono::milliseconds(0))) {
        ended_ = true;
        while (readSome(50)) {
        }
        return *status;
      }
      readSome(20);
    }
    return -1;
  }

  // Waits until the program is stopped (true) or runs (false) as wanted.
  bool waitForStopped(bool wanted, std::chrono::milliseconds timeout = kDeadline) {
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
      if (isStopped() == wanted) return true;
      readSome(20);
    }
    return false;
  }

  termios modes() const { return pty_.modes(); }
  const termios& modesBefore() const { return pty_.modesBefore(); }
  const std::string& output() const { return output_; }
  std::string outputSinceWait() const { return output_.substr(consumed_); }

 private:
  bool readSome(int timeoutMs) { return pty_.readSome(output_, timeoutMs); }

  // The pseudo-terminal's session leader acts as a job-control shell: the
  // program runs in its own foreground process group (so a stop signal
  // really stops it), and the leader ends the way the program ended.
  [[noreturn]] static void runAsJobControlShell(const int* inputEnds, const int* pidEnds,
                                                const PtyOptions& options) {
    ::signal(SIGTTOU, SIG_IGN);
    // A session leader runs the program itself, with no shell around it.
    const pid_t program = options.sessionLeader ? 0 : ::fork();
    if (program < 0) ::_exit(126);
    if (program == 0) {
      if (options.sessionLeader) {
        const pid_t self = ::getpid();
        (void)!::write(pidEnds[1], &self, sizeof self);
      } else if (options.controllingTerminal) {
        ::setpgid(0, 0);
        if (!options.startInBackground) ::tcsetpgrp(STDIN_FILENO, ::getpid());
      } else {
        ::setsid();
      }
      ::signal(SIGTTOU, SIG_DFL);
      if (options.closeStandardInput) ::close(STDIN_FILENO);
      if (inputEnds) {
        ::dup2(inputEnds[0], STDIN_FILENO);
        ::close(inputEnds[0]);
        ::close(inputEnds[1]);
      }
      int outputEnds[2];
      if (options.outputToClosedPipe && ::pipe(outputEnds) == 0) {
        ::dup2(outputEnds[1], STDOUT_FILENO);
        ::close(outputEnds[0]);
        ::close(outputEnds[1]);
      }
      if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) {
        ::_exit(126);
      }
      if (options.noFileGrowth) {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
      }
      if (options.term) {
        ::setenv("TERM", options.term->c_str(), 1);
      } else {
        ::unsetenv("TERM");
      }
      ::setenv("LANG", "C.UTF-8", 1);
      ::unsetenv("COLORTERM");
      for (const std::string& setting : options.environment) {
        ::putenv(const_cast<char*>(setting.c_str()));
      }
      for (const int ignored : options.ignoredSignals) ::signal(ignored, SIG_IGN);
      std::vector<char*> argv{const_cast<char*>(QUOBEX_BINARY)};
      for (const std::string& argument : options.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
      }
      argv.push_back(nullptr);
      ::execv(QUOBEX_BINARY, argv.data());
      ::_exit(127);
    }
    // Like a shell that outlives a hang-up: the program alone hears of it.
    ::signal(SIGHUP, SIG_IGN);
    if (inputEnds) {
      ::close(inputEnds[0]);
      ::close(inputEnds[1]);
    }
    if (options.controllingTerminal) {
      ::setpgid(program, program);
      if (!options.startInBackground) ::tcsetpgrp(STDIN_FILENO, program);
    }
    (void)!::write(pidEnds[1], &program, sizeof program);
    int status = 0;
    bool inBackground = options.startInBackground;
    for (;;) {
      if (::waitpid(program, &status, inBackground ? WUNTRACED : 0) != program) continue;
      if (!WIFSTOPPED(status)) break;
      ::tcsetpgrp(STDIN_FILENO, program);
      ::kill(-program, SIGCONT);
      inBackground = false;
    }
    if (WIFSIGNALED(status)) {
      ::signal(WTERMSIG(status), SIG_DFL);
      ::kill(::getpid(), WTERMSIG(status));
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 255);
  }

  // The bytes the program has read so far (its rchar), -1 if unknown.
  long long bytesRead() const {
    if (pid_ <= 0) return -1;
    std::FILE* io = std::fopen(("/proc/" + std::to_string(pid_) + "/io").c_str(), "r");
    if (!io) return -1;
    long long count = -1;
    if (std::fscanf(io, "rchar: %lld", &count) != 1) count = -1;
    std::fclose(io);
    return count;
  }
  bool isStopped() const {
    if (pid_ <= 0) return false;
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid_) + "/stat").c_str(), "r");
    if (!stat) return false;
    char state = 0;
    const int fields = std::fscanf(stat, "%*d %*s %c", &state);
    std::fclose(stat);
    return fields == 1 && state == 'T';
  }

  PseudoTerminal pty_;
  ChildProcess leader_;
  pid_t pid_ = -1;
  int input_ = -1;
  std::string output_;
  std::size_t consumed_ = 0;
  bool ended_ = false;
};

// The end of a frame that repaints the whole screen or is over 256 bytes (the
// first frame, the help box after the name), as the renderer marks it;
// smaller frames come without the marks.
using quobex::kFrameEnd;

// Waits until the customer-name question is on the screen, ready for keys.
inline bool reachTheNamePrompt(PtyProgram& program) {
  return program.waitForScreen("Type customer's name:") && program.waitFor(kFrameEnd);
}

// Waits for the form with its help box, answering the customer-name question
// on the way: it is asked on the first pass.
inline bool reachTheForm(PtyProgram& program) {
  if (!reachTheNamePrompt(program)) return false;
  program.send("\r");
  return program.waitFor("Move to next field") && program.waitFor(kFrameEnd);
}

// ESCAPE on the form: the program ends normally and gives the terminal back.
inline void expectEscapeEndsCleanly(PtyProgram& program) {
  program.send("\x1b");
  const int status = program.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(sameModes(program.modes(), program.modesBefore()));
}

}  // namespace quobex::testing

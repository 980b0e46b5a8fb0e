// A virtual X server for running real terminals: programs started on it,
// shell commands whose output is read back, window captures as pixels, and
// the contrast of two colours as the eye sees it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/file_bytes.h"

namespace quobex::testing {

// Starts a program with extra environment (NAME=value; "NAME=" alone removes
// NAME), its output to `log`, in a session of its own.
inline pid_t spawn(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, const std::string& log) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int in = ::open("/dev/null", O_RDONLY);
  if (out >= 0) {
    ::dup2(out, 1);
    ::dup2(out, 2);
  }
  if (in >= 0) ::dup2(in, 0);
  ::setsid();
  for (const std::string& assignment : environment) {
    if (assignment.back() == '=') {
      ::unsetenv(assignment.substr(0, assignment.size() - 1).c_str());
    } else {
      ::putenv(const_cast<char*>(assignment.c_str()));
    }
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  std::_Exit(127);
}

// Ends the child's session (the child leads it): SIGTERM, then SIGKILL.
inline void stopSession(pid_t& pid) {
  using namespace std::chrono_literals;
  if (pid <= 0) return;
  ::kill(-pid, SIGTERM);
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) {
      ::kill(-pid, SIGKILL);
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(20ms);
  }
  ::kill(-pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
}

// Whether the child has ended; an ended one is reaped and forgotten.
inline bool exited(pid_t& pid) {
  if (pid <= 0) return true;
  if (::waitpid(pid, nullptr, WNOHANG) != pid) return false;
  pid = -1;
  return true;
}

// The output of a shell command, and whether it succeeded.
inline bool capture(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  return ::pclose(pipe) == 0;
}

// A virtual X server on a display it chooses itself and tells through
// -displayfd once it takes connections, so runs at once never share one.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& directory) {
    using namespace std::chrono_literals;
    const std::string numberFile = directory + "/xvfb.display";
    // -noreset: the server would otherwise start over each time its last
    // client leaves, refusing connections meanwhile.
    pid_ = spawn(
        {"sh", "-c", "exec Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>\"$0\"",
         numberFile},
        {}, directory + "/xvfb.log");
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline && !exited(pid_)) {
      const std::string told = fileBytes(numberFile);
      if (!told.empty() && told.back() == '\n') {
        display_ = ":" + told.substr(0, told.size() - 1);
        break;
      }
      std::this_thread::sleep_for(50ms);
    }
    if (display_.empty()) stopSession(pid_);
  }
  ~VirtualDisplay() { stopSession(pid_); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool ready() const { return !display_.empty(); }
  const std::string& name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A capture of the screen: 8-bit red, green, blue per pixel.
struct Picture {
  int width = 0;
  int height = 0;
  std::string pixels;
  unsigned at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return (static_cast<unsigned char>(pixels[i]) << 16) |
           (static_cast<unsigned char>(pixels[i + 1]) << 8) |
           static_cast<unsigned char>(pixels[i + 2]);
  }
};

inline bool parsePortablePixmap(const std::string& data, Picture& picture) {
  std::istringstream header(data);
  std::string magic;
  int maximum = 0;
  header >> magic >> picture.width >> picture.height >> maximum;
  if (magic != "P6" || maximum != 255 || !header) return false;
  const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
  const std::size_t size = static_cast<std::size_t>(picture.width) * picture.height * 3;
  if (data.size() < start + size) return false;
  picture.pixels = data.substr(start, size);
  return true;
}

// A window ("root": the whole screen) of the display, captured.
inline bool captureWindow(const std::string& display, const std::string& window, Picture& picture) {
  std::string data;
  return capture("DISPLAY=" + display + " import -window " + window + " -depth 8 ppm:- 2>/dev/null",
                 data) &&
         parsePortablePixmap(data, picture);
}

// The relative luminance of a colour given as 0xRRGGBB, as the contrast
// ratio of the web's accessibility guidelines defines it.
inline double relativeLuminance(unsigned rgb) {
  const auto linear = [](unsigned part) {
    const double value = part / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear((rgb >> 16) & 0xFF) + 0.7152 * linear((rgb >> 8) & 0xFF) +
         0.0722 * linear(rgb & 0xFF);
}

// From 1 (the same) to 21 (black and white).
inline double contrastRatio(unsigned a, unsigned b) {
  const double la = relativeLuminance(a), lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace quobex::testing

// Environment variables a test changes, put back as they were found.
#pragma once

#include <stdlib.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace quobex::testing {

// Reads the named variables when constructed and writes them back when destroyed, so an instance
// has to exist before the first change.
class EnvironmentKept {
 public:
  explicit EnvironmentKept(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const char* value = std::getenv(name);
      kept_.push_back({name, value != nullptr, value != nullptr ? value : ""});
    }
  }
  ~EnvironmentKept() {
    for (const Kept& variable : kept_) {
      // A variable that was absent is removed again, not left behind as an empty one.
      if (variable.set) {
        ::setenv(variable.name, variable.value.c_str(), 1);
      } else {
        ::unsetenv(variable.name);
      }
    }
  }
  EnvironmentKept(const EnvironmentKept&) = delete;
  EnvironmentKept& operator=(const EnvironmentKept&) = delete;

 private:
  struct Kept {
    // Only the pointer is kept: the name must outlive this object.
    const char* name;
    bool set;
    std::string value;
  };
  std::vector<Kept> kept_;
};

}  // namespace quobex::testing

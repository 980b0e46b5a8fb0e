// The message std::terminate writes names the exception's type as the
// compiler spells it. The program links its C++ runtime in, whose default
// handler would otherwise bring the whole name demangler with it (code and
// tables that every start relocates) for a message the program never shows:
// every exception is caught at the top. The link wraps the demangler's entry
// (-Wl,--wrap=__cxa_demangle) to this function, which declines every name.
#include <cstddef>

extern "C" char* __wrap___cxa_demangle(const char*, char*, std::size_t*, int* status) {
  constexpr int kInvalidName = -2;
  if (status != nullptr) *status = kInvalidName;
  return nullptr;
}

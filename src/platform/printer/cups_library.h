// libcups, loaded when the first report goes to the printer rather than at
// start: the library and the chain it brings (TLS, Kerberos, D-Bus, service
// discovery) would otherwise double the start-up time and the memory of a
// program that mostly never prints. Only its headers are used at build
// time. The program uses its settings (which spooler, which user) and its
// IPP encoding; the talk with the spooler is the program's own.
#pragma once

#include <cups/cups.h>

#include <optional>

namespace quobex {

// The functions of libcups the printer uses.
#define QUOBEX_CUPS_FUNCTIONS(X) \
  X(cupsServer)                  \
  X(cupsUser)                    \
  X(cupsEncryption)              \
  X(ippPort)                     \
  X(ippNew)                      \
  X(ippNewRequest)               \
  X(ippDelete)                   \
  X(ippSetState)                 \
  X(ippWriteIO)                  \
  X(ippReadIO)                   \
  X(ippGetStatusCode)            \
  X(ippAddString)                \
  X(ippAddStrings)               \
  X(ippAddInteger)               \
  X(ippAddBoolean)               \
  X(ippFindAttribute)            \
  X(ippGetCount)                 \
  X(ippGetString)                \
  X(ippGetInteger)               \
  X(ippGetBoolean)

struct CupsLibrary {
#define QUOBEX_CUPS_POINTER(name) decltype(&::name) name = nullptr;
  QUOBEX_CUPS_FUNCTIONS(QUOBEX_CUPS_POINTER)
#undef QUOBEX_CUPS_POINTER
};

// Loads libcups.so.2 and resolves its functions; nothing when the library
// or one of them is missing. The library stays loaded once it was.
std::optional<CupsLibrary> loadCupsLibrary();

// libcups for the printers, loaded at the first report: whether it was
// found or not is kept, so a missing or incomplete library is looked for
// once.
class CupsLibraryOnDemand {
 public:
  // The library; null when it is missing.
  const CupsLibrary* get();

 private:
  bool tried_ = false;
  std::optional<CupsLibrary> library_;
};

}  // namespace quobex

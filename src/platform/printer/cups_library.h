// libcups, loaded when the first report goes to the printer rather than at
// start: the library and the chain it brings (TLS, Kerberos, D-Bus, service
// discovery) would otherwise double the start-up time and the memory of a
// program that mostly never prints. Only its headers are used at build time.
#pragma once

#include <cups/cups.h>

#include <optional>

namespace quobex {

// The functions of libcups the printer uses.
#define QUOBEX_CUPS_FUNCTIONS(X) \
  X(cupsServer)                  \
  X(cupsUser)                    \
  X(cupsEncryption)              \
  X(cupsSetPasswordCB2)          \
  X(cupsDoAuthentication)        \
  X(ippPort)                     \
  X(httpConnect2)                \
  X(httpReconnect2)              \
  X(httpClose)                   \
  X(httpSetTimeout)              \
  X(httpClearFields)             \
  X(httpSetField)                \
  X(httpGetAuthString)           \
  X(httpSetLength)               \
  X(httpPost)                    \
  X(httpWrite2)                  \
  X(httpUpdate)                  \
  X(httpGetState)                \
  X(httpFlush)                   \
  X(ippNew)                      \
  X(ippNewRequest)               \
  X(ippDelete)                   \
  X(ippLength)                   \
  X(ippSetState)                 \
  X(ippWrite)                    \
  X(ippRead)                     \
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

}  // namespace quobex

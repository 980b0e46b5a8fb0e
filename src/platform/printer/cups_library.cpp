/*
 * Opens libcups at run time and fills a table of function pointers, all or nothing, which
 * CupsLibraryOnDemand keeps after the first attempt.
 */
#include "platform/printer/cups_library.h"

#include <dlfcn.h>

#include "platform/system/system_calls.h"

namespace quobex {

namespace {

constexpr const char* kLibraryName = "libcups.so.2";

template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

}  // namespace

std::optional<CupsLibrary> loadCupsLibrary() {
  void* library = sys::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  CupsLibrary cups;
  bool complete = true;
// resolve stands before && so that it runs for every name, even after one was missing.
#define QUOBEX_CUPS_RESOLVE(name) complete = resolve(library, #name, cups.name) && complete;
  QUOBEX_CUPS_FUNCTIONS(QUOBEX_CUPS_RESOLVE)
#undef QUOBEX_CUPS_RESOLVE
  if (!complete) {
    ::dlclose(library);
    return std::nullopt;
  }
  // The handle is not closed here, since the pointers in cups need the library loaded.
  return cups;
}

const CupsLibrary* CupsLibraryOnDemand::get() {
  if (!tried_) library_ = loadCupsLibrary();
  tried_ = true;
  return library_ ? &*library_ : nullptr;
}

}  // namespace quobex

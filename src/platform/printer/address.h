// The spooler's network addresses, its name looked up within the time the
// report has: the C library's own lookup waits for a silent name server for
// as long as its resolver is set to (ten seconds and more).
#pragma once

#include <cups/http.h>

#include <functional>
#include <vector>

namespace quobex {

enum class SpoolerLookup {
  Found,          // the addresses are in the list
  LeftToLibcups,  // a local socket, or an address in brackets
  NoAnswer,       // no address, or none before the wait had to end
};

// Looks the host up while `mayWait` says so; the list holds the addresses
// found, linked to each other in order.
SpoolerLookup lookUpSpooler(const char* host, int port, const std::function<bool()>& mayWait,
                            std::vector<http_addrlist_t>& addresses);

}  // namespace quobex

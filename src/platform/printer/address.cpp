#include "platform/printer/address.h"

#include <netdb.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace quobex {

namespace {

constexpr long kWaitSliceNanoseconds = 50'000'000;

// One lookup, owned by the resolver's thread while it runs.
struct Lookup {
  std::string host;
  std::string service;
  addrinfo hints{};
  gaicb request{};
};

// Lookups given up while the resolver still had them: they stay where it
// can finish them.
std::vector<Lookup*>& abandoned() {
  static auto* lookups = new std::vector<Lookup*>;
  return *lookups;
}

void giveUp(std::unique_ptr<Lookup> lookup) {
  if (gai_cancel(&lookup->request) == EAI_CANCELED) return;
  abandoned().push_back(lookup.release());
}

void collect(const addrinfo* found, std::vector<http_addrlist_t>& addresses) {
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_addrlen > sizeof(http_addr_t)) continue;
    http_addrlist_t address{};
    std::memcpy(&address.addr, entry->ai_addr, entry->ai_addrlen);
    addresses.push_back(address);
  }
  for (std::size_t i = 0; i + 1 < addresses.size(); ++i) addresses[i].next = &addresses[i + 1];
}

}  // namespace

SpoolerLookup lookUpSpooler(const char* host, int port, const std::function<bool()>& mayWait,
                            std::vector<http_addrlist_t>& addresses) {
  addresses.clear();
  if (host == nullptr || host[0] == '/' || host[0] == '[') return SpoolerLookup::LeftToLibcups;
  auto lookup = std::make_unique<Lookup>();
  lookup->host = host;
  lookup->service = std::to_string(port);
  lookup->hints.ai_family = AF_UNSPEC;
  lookup->hints.ai_socktype = SOCK_STREAM;
  lookup->request.ar_name = lookup->host.c_str();
  lookup->request.ar_service = lookup->service.c_str();
  lookup->request.ar_request = &lookup->hints;
  gaicb* requests[] = {&lookup->request};
  if (getaddrinfo_a(GAI_NOWAIT, requests, 1, nullptr) != 0) return SpoolerLookup::LeftToLibcups;
  while (gai_error(&lookup->request) == EAI_INPROGRESS) {
    if (!mayWait()) {
      giveUp(std::move(lookup));
      return SpoolerLookup::NoAnswer;
    }
    const timespec slice{0, kWaitSliceNanoseconds};
    gai_suspend(requests, 1, &slice);
  }
  // A name without addresses is no spooler: looking it up again would only
  // wait once more.
  if (gai_error(&lookup->request) != 0) return SpoolerLookup::NoAnswer;
  collect(lookup->request.ar_result, addresses);
  freeaddrinfo(lookup->request.ar_result);
  return addresses.empty() ? SpoolerLookup::NoAnswer : SpoolerLookup::Found;
}

}  // namespace quobex

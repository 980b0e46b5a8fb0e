#include "platform/printer/address.h"

#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "console/failure.h"

namespace quobex {

namespace {

// One lookup, owned by the resolver's thread while it runs.
struct Lookup {
  std::string host;
  std::string service;
  addrinfo hints{};
  gaicb request{};
  sigevent done{};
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

// Readable once a lookup has finished: the resolver's thread counts each
// finished lookup into it. It stays open for the whole run, as lookups given
// up may still finish and count.
int finishedLookups() {
  static const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return fd;
}

void countFinished(sigval value) {
  const std::uint64_t one = 1;
  (void)!::write(value.sival_int, &one, sizeof one);
}

std::vector<SpoolerAddress> collect(const addrinfo* found) {
  std::vector<SpoolerAddress> addresses;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    SpoolerAddress address;
    std::memcpy(&address.address, entry->ai_addr, entry->ai_addrlen);
    address.length = entry->ai_addrlen;
    addresses.push_back(address);
  }
  return addresses;
}

}  // namespace

std::vector<SpoolerAddress> lookUpSpooler(const char* host, int port, StopSource& stop,
                                          Deadline deadline) {
  const int finished = finishedLookups();
  if (finished < 0) return {};
  auto lookup = std::make_unique<Lookup>();
  lookup->host = host;
  lookup->service = std::to_string(port);
  lookup->hints.ai_family = AF_UNSPEC;
  lookup->hints.ai_socktype = SOCK_STREAM;
  lookup->request.ar_name = lookup->host.c_str();
  lookup->request.ar_service = lookup->service.c_str();
  lookup->request.ar_request = &lookup->hints;
  lookup->done.sigev_notify = SIGEV_THREAD;
  lookup->done.sigev_notify_function = countFinished;
  lookup->done.sigev_value.sival_int = finished;
  gaicb* requests[] = {&lookup->request};
  // No lookup of our own, no lookup: the C library's would not keep the time.
  if (getaddrinfo_a(GAI_NOWAIT, requests, 1, &lookup->done) != 0) return {};
  while (gai_error(&lookup->request) == EAI_INPROGRESS) {
    const WaitResult wait = waitFor(finished, POLLIN, stop, deadline);
    if (!wait.ready()) {
      giveUp(std::move(lookup));
      if (wait.stopped()) stopOnSignal(wait.signal);
      return {};
    }
    std::uint64_t count = 0;
    (void)!::read(finished, &count, sizeof count);
  }
  // A name without addresses is no spooler: looking it up again would only
  // wait once more.
  if (gai_error(&lookup->request) != 0) return {};
  std::vector<SpoolerAddress> addresses = collect(lookup->request.ar_result);
  freeaddrinfo(lookup->request.ar_result);
  return addresses;
}

}  // namespace quobex

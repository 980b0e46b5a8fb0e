// The spooler's network addresses, its name looked up within the time the
// report has: the C library's own lookup waits for a silent name server for
// as long as its resolver is set to (ten seconds and more).
#pragma once

#include <sys/socket.h>

#include <vector>

#include "platform/system/stop.h"

namespace quobex {

struct SpoolerAddress {
  sockaddr_storage address{};
  socklen_t length = 0;
};

// The addresses of the host, in the order the resolver gives them; none when
// the name has none, or none came before the deadline. A stop ends the
// program (stopOnSignal).
std::vector<SpoolerAddress> lookUpSpooler(const char* host, int port, StopSource& stop,
                                          Deadline deadline);

}  // namespace quobex

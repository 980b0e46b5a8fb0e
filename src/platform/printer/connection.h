// One connection to the print spooler, on its local socket or over TCP.
// Every wait on it ends at the deadline it is given, and a stop ends the
// program at once (stopOnSignal) from inside any of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer/address.h"
#include "platform/printer/http_message.h"
#include "platform/system/stop.h"

namespace quobex {

class SpoolerConnection {
 public:
  explicit SpoolerConnection(StopSource& stop) : stop_(stop) {}
  ~SpoolerConnection() { close(); }
  SpoolerConnection(const SpoolerConnection&) = delete;
  SpoolerConnection& operator=(const SpoolerConnection&) = delete;

  // Connects to the spooler's local socket; false when there is none.
  bool openLocal(const std::string& path);
  // Connects to the first address that takes the connection in time.
  bool openTo(const std::vector<SpoolerAddress>& addresses, Deadline deadline);
  bool isOpen() const { return fd_ >= 0; }
  // Sends the request and reads one whole answer; nothing when none came
  // whole by the deadline. The connection is closed when the spooler closes
  // it after the answer, or when it failed.
  std::optional<HttpAnswer> exchange(std::string_view request, Deadline deadline);
  void close();

 private:
  bool sendAll(std::string_view bytes, Deadline deadline);
  std::optional<HttpAnswer> receive(Deadline deadline);
  // Waits until the socket shows the events: false when the deadline came.
  bool waitForSocket(short events, Deadline deadline);

  StopSource& stop_;
  int fd_ = -1;
};

}  // namespace quobex

/*
 * Carries one HTTP request and its answer at a time over a non-blocking stream socket. openLocal
 * or openTo first sets fd_, then exchange sends the request and parses the answer from the bytes
 * received. Calls that would block go through waitForSocket, which holds them to the caller's
 * deadline and to the stop. fd_ is -1 while nothing is connected, and both open methods drop an
 * earlier connection before they start.
 */
#include "platform/printer/connection.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/failure.h"

namespace quobex {

namespace {

constexpr int kSocketFlags = SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC;

}  // namespace

// Closes the socket before stopOnSignal, which ends the program; false therefore means only that
// the socket was not ready in time.
bool SpoolerConnection::waitForSocket(short events, Deadline deadline) {
  const WaitResult wait = waitFor(fd_, events, stop_, deadline);
  if (wait.stopped()) {
    close();
    stopOnSignal(wait.signal);
  }
  return wait.ready();
}

bool SpoolerConnection::openLocal(const std::string& path) {
  close();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for its terminating NUL: with Linux's 108-byte sun_path, 107
  // characters fit and 108 are refused.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  fd_ = ::socket(AF_UNIX, kSocketFlags, 0);
  if (fd_ < 0) return false;
  // A local socket connects at once, or not at all (EAGAIN: its queue is full).
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close();
    return false;
  }
  return true;
}

bool SpoolerConnection::openTo(const std::vector<SpoolerAddress>& addresses, Deadline deadline) {
  close();
  for (const SpoolerAddress& address : addresses) {
    fd_ = ::socket(address.address.ss_family, kSocketFlags, 0);
    if (fd_ < 0) continue;
    const auto* peer = reinterpret_cast<const sockaddr*>(&address.address);
    if (::connect(fd_, peer, address.length) == 0) return true;
    if (errno == EINPROGRESS && waitForSocket(POLLOUT, deadline)) {
      int error = 0;
      socklen_t length = sizeof error;
      // POLLOUT also comes when a connection attempt has failed, so SO_ERROR decides whether this
      // address took it.
      if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) return true;
    }
    close();
    if (WaitClock::now() >= deadline) break;
  }
  return false;
}

void SpoolerConnection::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool SpoolerConnection::sendAll(std::string_view bytes, Deadline deadline) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE. A
    // short send is normal here: the loop drops what went out and sends the rest.
    const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && errno == EAGAIN) {
      if (!waitForSocket(POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

std::optional<HttpAnswer> SpoolerConnection::receive(Deadline deadline) {
  std::string bytes;
  bool closed = false;
  for (;;) {
    // All bytes so far are parsed again after each read, so an answer may arrive split anywhere.
    ReadAnswer read = readHttpAnswer(bytes, closed);
    if (read.progress == AnswerProgress::Complete) return std::move(read.answer);
    if (read.progress == AnswerProgress::Malformed) return std::nullopt;
    if (!waitForSocket(POLLIN, deadline)) return std::nullopt;
    char buffer[16384];
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      // The parser gets another look, now knowing that no more bytes will follow.
      closed = true;
    } else if (errno != EINTR && errno != EAGAIN) {
      return std::nullopt;
    }
  }
}

std::optional<HttpAnswer> SpoolerConnection::exchange(std::string_view request, Deadline deadline) {
  if (fd_ < 0) return std::nullopt;
  // A stop that came before is acted on before anything is sent.
  if (const int signal = stop_.take(); signal != 0) {
    close();
    stopOnSignal(signal);
  }
  // A spooler may answer before it has read the whole request (and close):
  // its answer is read even when the sending failed.
  sendAll(request, deadline);
  std::optional<HttpAnswer> answer = receive(deadline);
  // Without a whole answer the connection cannot be reused: late bytes would be taken for the next
  // request's answer.
  if (!answer || !answer->keepsConnection) close();
  return answer;
}

}  // namespace quobex

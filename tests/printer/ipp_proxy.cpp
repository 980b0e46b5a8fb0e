// A misbehaving print spooler for the tests: an HTTP proxy on a local socket
// in front of the real one that passes everything until a chosen IPP
// operation, and from that request on
//   mute   passes the requests on but lets no answer back,
//   drop   lets nothing pass either way,
//   close  closes every connection, new ones at once,
//   refuse answers that one request itself with 503 Service Unavailable,
//          and passes everything else;
// and, MILLISECONDS given, it passes everything but slows the answers down:
//   pause-head  pauses once for that long inside the answer's status line,
//   pause-body  pauses once for that long inside the answer's IPP message,
//   dribble     passes every answer from then on a byte at a time, that long
//               after each byte.
// Connections stay open (silent) unless closed. It prints "ready" once it
// listens and "triggered" when the operation comes, and ends by itself after
// two minutes.
//   quobex_ipp_proxy LISTEN-SOCKET SPOOLER-SOCKET MODE OPERATION [MILLISECONDS]
// OPERATION is an IPP operation number (decimal or 0x hex), several joined by
// commas, or "any".
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

enum class Mode { Mute, Drop, Close, Refuse, PauseHead, PauseBody, Dribble };

struct Settings {
  std::string listen;
  std::string upstream;
  Mode mode = Mode::Mute;
  std::vector<long> operations;  // empty: any
  std::chrono::milliseconds delay{0};

  bool triggeredBy(long operation) const {
    return operations.empty() ||
           std::find(operations.begin(), operations.end(), operation) != operations.end();
  }
  bool slowsAnswers() const {
    return mode == Mode::PauseHead || mode == Mode::PauseBody || mode == Mode::Dribble;
  }
};

bool triggered = false;

// From the trigger on nothing passes back to the clients.
bool silent(const Settings& settings) {
  return triggered && (settings.mode == Mode::Mute || settings.mode == Mode::Drop);
}

// Follows the HTTP requests a client sends, byte by byte, to find the IPP
// operation number at the start of each request's body.
class RequestParser {
 public:
  // Takes one byte; true when it completes the operation number.
  bool feed(char byte) {
    switch (part_) {
      case Part::Headers:
        headers_ += byte;
        if (headers_.size() >= 4 && headers_.compare(headers_.size() - 4, 4, "\r\n\r\n") == 0) {
          startBody();
        }
        return false;
      case Part::Body:
        --left_;
        if (left_ == 0) endRequest();
        return bodyByte(byte);
      case Part::ChunkSize:
        line_ += byte;
        if (line_.size() >= 2 && line_.compare(line_.size() - 2, 2, "\r\n") == 0) {
          left_ = std::strtoul(line_.c_str(), nullptr, 16);
          line_.clear();
          part_ = left_ == 0 ? Part::Trailer : Part::ChunkData;
        }
        return false;
      case Part::ChunkData:
        if (--left_ == 0) part_ = Part::ChunkEnd;
        return bodyByte(byte);
      case Part::ChunkEnd:
        line_ += byte;
        if (line_.size() == 2) {
          line_.clear();
          part_ = Part::ChunkSize;
        }
        return false;
      case Part::Trailer:
        line_ += byte;
        if (line_.size() >= 2 && line_.compare(line_.size() - 2, 2, "\r\n") == 0) {
          const bool empty = line_.size() == 2;
          line_.clear();
          if (empty) endRequest();
        }
        return false;
    }
    return false;
  }
  bool betweenRequests() const { return part_ == Part::Headers && headers_.empty(); }
  long operation() const {
    return (static_cast<unsigned char>(body_[2]) << 8) | static_cast<unsigned char>(body_[3]);
  }

 private:
  enum class Part { Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailer };

  static std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return text;
  }
  void startBody() {
    const std::string headers = lower(headers_);
    headers_.clear();
    body_.clear();
    if (headers.find("transfer-encoding: chunked") != std::string::npos) {
      part_ = Part::ChunkSize;
      return;
    }
    const std::size_t at = headers.find("content-length:");
    left_ = at == std::string::npos ? 0 : std::strtoul(headers.c_str() + at + 15, nullptr, 10);
    part_ = left_ == 0 ? Part::Headers : Part::Body;
  }
  void endRequest() { part_ = Part::Headers; }
  bool bodyByte(char byte) {
    if (body_.size() >= 4) return false;
    body_ += byte;
    return body_.size() == 4;
  }

  Part part_ = Part::Headers;
  std::string headers_;
  std::string line_;
  std::string body_;
  unsigned long left_ = 0;
};

struct Connection {
  int client = -1;
  int upstream = -1;
  RequestParser parser;
  std::string held;  // the current request's bytes until its operation is known
  bool decided = false;
  bool refusing = false;  // the current request is answered here
  // Slowed answers: the bytes still to pass, and when the next may go.
  std::string toClient;
  Clock::time_point nextSend;
  bool upstreamClosed = false;
  // The pause still to come in the answer after the trigger, and that
  // answer's bytes so far.
  bool pauseDue = false;
  std::string answer;
  std::size_t answerPassed = 0;
};

int connectTo(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int listenOn(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ::unlink(path.c_str());
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0) {
    std::perror("listen");
    std::exit(2);
  }
  return fd;
}

void sendAll(int fd, std::string_view bytes) {
  while (fd >= 0 && !bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void closeConnection(Connection& connection) {
  if (connection.client >= 0) ::close(connection.client);
  if (connection.upstream >= 0) ::close(connection.upstream);
  connection.client = connection.upstream = -1;
}

void trigger(const Settings& settings, Connection& asking, std::vector<Connection>& connections) {
  triggered = true;
  std::printf("triggered\n");
  std::fflush(stdout);
  if (settings.mode == Mode::Close) {
    for (Connection& connection : connections) closeConnection(connection);
  }
  asking.pauseDue = settings.mode == Mode::PauseHead || settings.mode == Mode::PauseBody;
}

// Where in the answer after the trigger the pause comes: inside the status
// line, or inside the IPP message after the headers; npos until known.
std::size_t pausePoint(const Settings& settings, const Connection& connection) {
  if (settings.mode == Mode::PauseHead) return 12;
  const std::size_t headersEnd = connection.answer.find("\r\n\r\n");
  return headersEnd == std::string::npos ? headersEnd : headersEnd + 4 + 10;
}

// Passes on the slowed bytes that are due; closes the client once the
// spooler has closed and all is passed.
void passSlowedBytes(const Settings& settings, Connection& connection, Clock::time_point now) {
  while (!connection.toClient.empty() && now >= connection.nextSend && connection.client >= 0) {
    std::size_t count = settings.mode == Mode::Dribble ? 1 : connection.toClient.size();
    std::size_t pauseAt = std::string::npos;
    if (connection.pauseDue) {
      pauseAt = pausePoint(settings, connection);
      if (pauseAt == std::string::npos) return;
      count = std::min(count, pauseAt - connection.answerPassed);
    }
    sendAll(connection.client, std::string_view(connection.toClient).substr(0, count));
    connection.toClient.erase(0, count);
    connection.answerPassed += count;
    if (connection.pauseDue && connection.answerPassed == pauseAt) {
      connection.pauseDue = false;
      connection.nextSend = now + settings.delay;
    } else if (settings.mode == Mode::Dribble) {
      connection.nextSend = now + settings.delay;
    }
  }
  if (connection.toClient.empty() && connection.upstreamClosed) closeConnection(connection);
}

// Bytes from the spooler, passed on at once or slowed down.
void fromSpooler(const Settings& settings, Connection& connection, std::string_view bytes) {
  if (!triggered || !settings.slowsAnswers()) {
    sendAll(connection.client, bytes);
    return;
  }
  if (connection.pauseDue) connection.answer.append(bytes);
  connection.toClient.append(bytes);
  passSlowedBytes(settings, connection, Clock::now());
}

// How long the poll may wait: until the next slowed byte is due.
int pollTimeout(const std::vector<Connection>& connections) {
  int timeout = -1;
  const auto now = Clock::now();
  for (const Connection& connection : connections) {
    if (connection.toClient.empty()) continue;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(connection.nextSend - now).count();
    const int wait = static_cast<int>(std::max<long>(left, 0));
    timeout = timeout < 0 ? wait : std::min(timeout, wait);
  }
  return timeout;
}

// Bytes from a client: a request is held until its operation is known, then
// passed on or not; the rest of it follows as it comes.
void fromClient(const Settings& settings, Connection& connection, std::string_view bytes,
                std::vector<Connection>& connections) {
  std::string out;
  for (const char byte : bytes) {
    if (connection.client < 0) return;
    if (triggered && settings.mode == Mode::Drop) return;
    const bool known = connection.parser.feed(byte);
    if (connection.decided) {
      if (!connection.refusing) out += byte;
    } else {
      connection.held += byte;
      if (known) {
        const long operation = connection.parser.operation();
        if (!triggered && settings.triggeredBy(operation)) {
          trigger(settings, connection, connections);
          if (settings.mode == Mode::Refuse) connection.refusing = true;
          if (settings.mode == Mode::Drop || settings.mode == Mode::Close) return;
        }
        if (!connection.refusing) out += connection.held;
        connection.held.clear();
        connection.decided = true;
      }
    }
    if (connection.parser.betweenRequests()) {
      if (connection.refusing) {
        sendAll(connection.client, "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n");
        connection.refusing = false;
      }
      out += connection.held;
      connection.held.clear();
      connection.decided = false;
    }
  }
  sendAll(connection.upstream, out);
}

Settings readSettings(int argc, char** argv) {
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr,
                 "usage: %s LISTEN SPOOLER "
                 "mute|drop|close|refuse|pause-head|pause-body|dribble OPERATION|any "
                 "[MILLISECONDS]\n",
                 argv[0]);
    std::exit(2);
  }
  Settings settings;
  settings.listen = argv[1];
  settings.upstream = argv[2];
  const std::string mode = argv[3];
  settings.mode = mode == "drop"         ? Mode::Drop
                  : mode == "close"      ? Mode::Close
                  : mode == "refuse"     ? Mode::Refuse
                  : mode == "pause-head" ? Mode::PauseHead
                  : mode == "pause-body" ? Mode::PauseBody
                  : mode == "dribble"    ? Mode::Dribble
                                         : Mode::Mute;
  const std::string operations = argv[4];
  for (std::size_t start = 0; operations != "any";) {
    const std::size_t comma = operations.find(',', start);
    const std::string number = operations.substr(start, comma - start);
    settings.operations.push_back(std::strtol(number.c_str(), nullptr, 0));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (argc == 6) settings.delay = std::chrono::milliseconds(std::strtol(argv[5], nullptr, 10));
  return settings;
}

}  // namespace

int main(int argc, char** argv) {
  const Settings settings = readSettings(argc, argv);
  ::signal(SIGPIPE, SIG_IGN);
  ::alarm(120);
  const int listener = listenOn(settings.listen);
  std::printf("ready\n");
  std::fflush(stdout);
  std::vector<Connection> connections;
  for (;;) {
    std::vector<pollfd> fds{{listener, POLLIN, 0}};
    for (const Connection& connection : connections) {
      fds.push_back({connection.client, POLLIN, 0});
      fds.push_back({connection.upstream, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), pollTimeout(connections)) < 0) continue;
    for (Connection& connection : connections) {
      passSlowedBytes(settings, connection, Clock::now());
    }
    if (fds[0].revents & POLLIN) {
      Connection connection;
      connection.client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (triggered && settings.mode == Mode::Close) {
        ::close(connection.client);
      } else if (connection.client >= 0) {
        if (!triggered || settings.mode != Mode::Drop) {
          connection.upstream = connectTo(settings.upstream);
        }
        connections.push_back(std::move(connection));
      }
    }
    for (std::size_t i = 0; i < connections.size() && 1 + 2 * i < fds.size(); ++i) {
      Connection& connection = connections[i];
      char buffer[16384];
      if (fds[1 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR) && connection.client >= 0) {
        const ssize_t n = ::read(connection.client, buffer, sizeof buffer);
        if (n <= 0) {
          closeConnection(connection);
        } else {
          fromClient(settings, connection, std::string_view(buffer, static_cast<std::size_t>(n)),
                     connections);
        }
      }
      if (fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR) && connection.upstream >= 0) {
        const ssize_t n = ::read(connection.upstream, buffer, sizeof buffer);
        if (n <= 0) {
          ::close(connection.upstream);
          connection.upstream = -1;
          connection.upstreamClosed = true;
          // The spooler closed: the client hears of it unless all is silent,
          // once it has what came before.
          if (!silent(settings) && connection.toClient.empty()) closeConnection(connection);
        } else if (!silent(settings)) {
          fromSpooler(settings, connection, std::string_view(buffer, static_cast<std::size_t>(n)));
        }
      }
    }
    std::erase_if(connections, [](const Connection& c) { return c.client < 0; });
  }
}

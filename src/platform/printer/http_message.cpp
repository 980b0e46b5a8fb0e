/*
 * Parses an HTTP answer out of the bytes collected so far, and builds the text of a POST. Nothing
 * is kept between calls: readHttpAnswer starts again at the first byte each time, so the caller
 * passes all it has received, not just the new part. Control goes from readHead, which settles the
 * status and how the body is delimited, to readBody, which fills the answer. An answer cut short
 * is Incomplete while the connection is open, within the size limits, and Malformed once it has
 * closed.
 */
#include "platform/printer/http_message.h"

#include <cstdint>
#include <optional>

namespace quobex {

namespace {

// Tested only on a head that has not ended yet, counted from the first byte of that head.
constexpr std::size_t kMostHeadBytes = 64 * 1024;
// Bounds the body's data: a given Content-Length, the sum of the chunks, or the bytes up to the
// close.
constexpr std::size_t kMostBodyBytes = 4 * 1024 * 1024;
constexpr std::size_t npos = std::string_view::npos;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Splits a comma-separated field value and compares whole items without regard to case:
// "Keep-Alive, Upgrade" holds "keep-alive", but "closed" does not hold "close".
bool holdsWord(std::string_view text, std::string_view word) {
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(',', start);
    if (end == npos) end = text.size();
    std::string_view item = text.substr(start, end - start);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    if (sameText(item, word)) return true;
    start = end + 1;
  }
  return false;
}

// One line from `at`, without its CR LF (or bare LF); nothing while the
// line end has not come. `at` moves past the line.
std::optional<std::string_view> takeLine(std::string_view bytes, std::size_t& at) {
  const std::size_t end = bytes.find('\n', at);
  if (end == npos) return std::nullopt;
  std::string_view line = bytes.substr(at, end - at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  at = end + 1;
  return line;
}

std::optional<std::uint64_t> numberIn(std::string_view text, int base) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // Fifteen digits are at most 60 bits in base 16, so the value below cannot overflow. Longer text
  // is refused even when it only has leading zeros.
  if (text.empty() || text.size() > 15) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && lower(c) >= 'a' && lower(c) <= 'f') digit = lower(c) - 'a' + 10;
    // Signs and inner spaces end up here, and so do the letters a to f in base 10. In base 16 "1a"
    // gives 1 * 16 + 10 = 26.
    if (digit < 0) return std::nullopt;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  return value;
}

enum class BodyKind { None, Length, Chunked, UntilClose };

struct Head {
  int status = 0;
  // Stays so when the head gives neither a length nor chunks.
  BodyKind body = BodyKind::UntilClose;
  std::uint64_t length = 0;
  HttpAnswer answer;
};

// "HTTP/1.1 200 OK": the status, and whether the connection stays by default.
bool readStatusLine(std::string_view line, Head& head) {
  // The positions are fixed: 5 to 7 hold the version, 8 a space, 9 to 11 the status. "HTTP/1.1
  // 200" without a reason is exactly 12 characters.
  if (line.size() < 12 || line.substr(0, 5) != "HTTP/" || line[8] != ' ') return false;
  const std::optional<std::uint64_t> status = numberIn(line.substr(9, 3), 10);
  if (!status || (line.size() > 12 && line[12] != ' ')) return false;
  head.status = static_cast<int>(*status);
  head.answer.status = head.status;
  // Only the default of the version; a Connection field read later can turn it either way.
  head.answer.keepsConnection = line.substr(5, 3) != "1.0";
  return true;
}

// Takes what the program needs from one field and lets unknown fields pass. False makes the whole
// head malformed: no colon, an empty name, or a Content-Length that is no number or contradicts an
// earlier one.
bool readField(std::string_view line, Head& head, bool& lengthGiven) {
  const std::size_t colon = line.find(':');
  if (colon == npos || colon == 0) return false;
  const std::string_view name = line.substr(0, colon);
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  if (sameText(name, "Content-Length")) {
    const std::optional<std::uint64_t> length = numberIn(value, 10);
    if (!length || (lengthGiven && *length != head.length)) return false;
    head.length = *length;
    lengthGiven = true;
  } else if (sameText(name, "Transfer-Encoding")) {
    if (holdsWord(value, "chunked")) head.body = BodyKind::Chunked;
  } else if (sameText(name, "Connection")) {
    if (holdsWord(value, "close")) head.answer.keepsConnection = false;
    if (holdsWord(value, "keep-alive")) head.answer.keepsConnection = true;
  } else if (sameText(name, "WWW-Authenticate")) {
    if (!head.answer.authenticate.empty()) head.answer.authenticate += ", ";
    head.answer.authenticate += value;
  }
  return true;
}

// The head from `at` on; `at` moves past it. Nothing while incomplete,
// Malformed through `malformed`.
std::optional<Head> readHead(std::string_view bytes, std::size_t& at, bool& malformed) {
  std::size_t next = at;
  const std::optional<std::string_view> statusLine = takeLine(bytes, next);
  if (!statusLine) return std::nullopt;
  Head head;
  bool lengthGiven = false;
  if (!readStatusLine(*statusLine, head)) {
    malformed = true;
    return std::nullopt;
  }
  for (;;) {
    const std::optional<std::string_view> line = takeLine(bytes, next);
    if (!line) return std::nullopt;
    if (line->empty()) break;
    if (!readField(*line, head, lengthGiven)) {
      malformed = true;
      return std::nullopt;
    }
  }
  // Decided only after the last field, because fields come in any order. Chunks win over a
  // Content-Length.
  if (head.body != BodyKind::Chunked && lengthGiven) head.body = BodyKind::Length;
  // Must come last to overrule the fields: a 304 may name the length of a body it does not send,
  // and the reader would wait for bytes that never come.
  if (head.status < 200 || head.status == 204 || head.status == 304) head.body = BodyKind::None;
  // Moved only past a whole head, so that after a nullopt readHttpAnswer still measures from where
  // this head starts.
  at = next;
  return head;
}

// A chunked body from `at`: the progress, the data into `body`.
AnswerProgress readChunks(std::string_view bytes, std::size_t at, std::string& body) {
  for (;;) {
    const std::optional<std::string_view> sizeLine = takeLine(bytes, at);
    if (!sizeLine) return AnswerProgress::Incomplete;
    // An extension after ";" is cut off: "1A;x=1" announces 26 bytes.
    const std::optional<std::uint64_t> size =
        numberIn(sizeLine->substr(0, sizeLine->find(';')), 16);
    // The size is below 2^60 and the body within its limit, so the sum cannot wrap.
    if (!size || body.size() + *size > kMostBodyBytes) return AnswerProgress::Malformed;
    if (*size == 0) {
      // Trailer fields up to the empty line.
      for (;;) {
        const std::optional<std::string_view> line = takeLine(bytes, at);
        if (!line) return AnswerProgress::Incomplete;
        if (line->empty()) return AnswerProgress::Complete;
      }
    }
    // takeLine leaves `at` no further than the end of the bytes, so the subtraction cannot go
    // below zero.
    if (bytes.size() - at < *size) return AnswerProgress::Incomplete;
    body.append(bytes.substr(at, *size));
    at += *size;
    // The line end after the data belongs to the chunk, not to the body. Text before it means that
    // the size and the data disagree.
    const std::optional<std::string_view> end = takeLine(bytes, at);
    if (!end) return AnswerProgress::Incomplete;
    if (!end->empty()) return AnswerProgress::Malformed;
  }
}

// The progress starts as Incomplete, and the branches that lack bytes leave it so. A partly filled
// body stays in `head` and is dropped, since only a Complete answer is moved out; the next call
// builds it anew.
ReadAnswer readBody(std::string_view bytes, std::size_t at, Head& head, bool closed) {
  ReadAnswer read;
  switch (head.body) {
    case BodyKind::None:
      read.progress = AnswerProgress::Complete;
      break;
    case BodyKind::Length:
      if (head.length > kMostBodyBytes) {
        read.progress = AnswerProgress::Malformed;
      } else if (bytes.size() - at >= head.length) {
        head.answer.body = std::string(bytes.substr(at, head.length));
        read.progress = AnswerProgress::Complete;
      }
      break;
    case BodyKind::Chunked:
      read.progress = readChunks(bytes, at, head.answer.body);
      break;
    case BodyKind::UntilClose:
      // Checked before the close, so a body without end is refused while it is still arriving.
      if (bytes.size() - at > kMostBodyBytes) {
        read.progress = AnswerProgress::Malformed;
      } else if (closed) {
        head.answer.body = std::string(bytes.substr(at));
        // The close itself marked the end of the body, so the connection is gone whatever its
        // Connection field said.
        head.answer.keepsConnection = false;
        read.progress = AnswerProgress::Complete;
      }
      break;
  }
  if (read.progress == AnswerProgress::Incomplete && closed) {
    read.progress = AnswerProgress::Malformed;
  }
  if (read.progress == AnswerProgress::Complete) read.answer = std::move(head.answer);
  return read;
}

}  // namespace

ReadAnswer readHttpAnswer(std::string_view bytes, bool closed) {
  std::size_t at = 0;
  for (;;) {
    bool malformed = false;
    std::optional<Head> head = readHead(bytes, at, malformed);
    if (!head) {
      // A head that is still open after the connection ended, or beyond the limit, will not be
      // waited for.
      const bool cut = closed || bytes.size() - at > kMostHeadBytes;
      return {malformed || cut ? AnswerProgress::Malformed : AnswerProgress::Incomplete, {}};
    }
    // `at` is already past the interim head, which has no body, so the next round reads the head
    // that follows.
    if (head->status >= 100 && head->status < 200) continue;
    return readBody(bytes, at, *head, closed);
  }
}

// Each piece begins with the line end of the field before it, so the optional Authorization field
// fits in without a stray empty line. No Connection field is sent, which leaves HTTP/1.1's default
// of staying open.
std::string httpPost(std::string_view host, std::string_view authorization, std::string_view body) {
  std::string request = "POST / HTTP/1.1\r\nHost: ";
  request.append(host);
  request += "\r\nContent-Type: application/ipp\r\nContent-Length: ";
  request += std::to_string(body.size());
  if (!authorization.empty()) {
    request += "\r\nAuthorization: ";
    request.append(authorization);
  }
  request += "\r\n\r\n";
  request.append(body);
  return request;
}

}  // namespace quobex

// The spooler's HTTP answers read from the bytes as they come, cut anywhere,
// and the requests the printer sends.
#include "platform/printer/http_message.h"

#include <gtest/gtest.h>

#include <string>

namespace quobex {
namespace {

// One row of the table below: the raw bytes and what the reader must make of them. A row without a
// challenge leaves out authenticate, which then has to read as empty.
struct WholeAnswer {
  const char* name;
  std::string bytes;
  int status;
  std::string body;
  bool keepsConnection;
  std::string authenticate = {};
};

// Each row must mark its own end, by a length, a last chunk or a status that has no body, because
// the test below expects every shorter part to be incomplete. The names become test names, so they
// must be unique and hold only letters, digits and underscores.
const WholeAnswer kWholeAnswers[] = {
    {"ContentLength",
     "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 5\r\n\r\nhello", 200,
     "hello", true},
    {"ChunksWithAnExtensionAndATrailer",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
     "4;name=value\r\nhell\r\n1\r\no\r\n0\r\nX-Trailer: 1\r\n\r\n",
     200, "hello", true},
    {"InterimAnswerPassedOver",
     "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 200, "ok",
     true},
    {"ChallengesJoinedAndTheConnectionClosed",
     "HTTP/1.1 401 Unauthorized\r\nConnection: close\r\nWWW-Authenticate: Basic realm=\"CUPS\"\r\n"
     "WWW-Authenticate: PeerCred\r\nContent-Length: 0\r\n\r\n",
     401, "", false, "Basic realm=\"CUPS\", PeerCred"},
    {"Http10ClosesUnlessKeptAlive", "HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nx", 200, "x",
     false},
    {"Http10KeptAlive", "HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 1\r\n\r\nx",
     200, "x", true},
    {"BareLineFeedsAndFieldNamesInAnyCase", "HTTP/1.1 200 OK\ncontent-LENGTH: 3\n\nabc", 200, "abc",
     true},
    {"NoContentHasNoBody", "HTTP/1.1 204 No Content\r\n\r\n", 204, "", true},
};

class WholeAnswerRead : public ::testing::TestWithParam<WholeAnswer> {};

// The whole answer reads as it is (bytes after it are not its own); every
// part of it is incomplete, and an answer cut off there by the spooler's
// close is none.
TEST_P(WholeAnswerRead, IsCompleteOnlyWhole) {
  const WholeAnswer& c = GetParam();
  // The second round adds the start of a further answer, as on a connection that is kept; status
  // and body must come out the same.
  for (const std::string& bytes : {c.bytes, c.bytes + "HTTP/1.1 500"}) {
    const ReadAnswer read = readHttpAnswer(bytes, false);
    ASSERT_EQ(read.progress, AnswerProgress::Complete);
    EXPECT_EQ(read.answer.status, c.status);
    EXPECT_EQ(read.answer.body, c.body);
    EXPECT_EQ(read.answer.keepsConnection, c.keepsConnection);
    EXPECT_EQ(read.answer.authenticate, c.authenticate);
  }
  // The cuts run from no bytes at all to one byte short. In the first row the last cut leaves
  // "hell", 4 of the 5 bytes announced: more may come while the connection is open, but after the
  // close it is malformed.
  for (std::size_t cut = 0; cut < c.bytes.size(); ++cut) {
    const std::string part = c.bytes.substr(0, cut);
    EXPECT_EQ(readHttpAnswer(part, false).progress, AnswerProgress::Incomplete) << cut;
    EXPECT_EQ(readHttpAnswer(part, true).progress, AnswerProgress::Malformed) << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, WholeAnswerRead, ::testing::ValuesIn(kWholeAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a length the body runs to the close: complete only then.
TEST(HttpAnswer, BodyWithoutALengthEndsWithTheConnection) {
  const std::string bytes = "HTTP/1.0 200 OK\r\n\r\nto the end";
  EXPECT_EQ(readHttpAnswer(bytes, false).progress, AnswerProgress::Incomplete);
  // The same bytes again; only the flag that the connection has closed differs, and it turns the
  // incomplete body into a whole one.
  const ReadAnswer read = readHttpAnswer(bytes, true);
  ASSERT_EQ(read.progress, AnswerProgress::Complete);
  EXPECT_EQ(read.answer.body, "to the end");
  EXPECT_FALSE(read.answer.keepsConnection);
}

TEST(HttpAnswer, WhatIsNoAnswerIsMalformed) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // In "2\r\nokay" the chunk ends after "ok", so "ay" stands where the line end must be. The huge
  // length and the endless head must be refused by their size, or the reader would go on waiting
  // for more.
  const Case cases[] = {
      {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n"},
      {"a status that is no number", "HTTP/1.1 2x0 OK\r\n\r\n"},
      {"a field without a colon", "HTTP/1.1 200 OK\r\nContent-Length 5\r\n\r\nhello"},
      {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: five\r\n\r\nhello"},
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello"},
      {"a body larger than any answer",
       "HTTP/1.1 200 OK\r\nContent-Length: 999999999\r\n\r\nhello"},
      {"a chunk size that is no number",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n"},
      {"a chunk longer than its size",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nokay\r\n0\r\n\r\n"},
      {"a head that never ends", "HTTP/1.1 200 OK\r\nX-Long: " + std::string(70000, 'a')},
  };
  for (const Case& c : cases) {
    // The connection counts as still open here, so the bytes alone must condemn the answer,
    // without waiting for a close.
    EXPECT_EQ(readHttpAnswer(c.bytes, false).progress, AnswerProgress::Malformed) << c.what;
  }
}

TEST(HttpAnswer, PostCarriesTheBodyAndWhoAsksWhenKnown) {
  // With no credentials the Authorization line is left out altogether, not sent empty. The length
  // 3 counts the bytes of "IPP".
  EXPECT_EQ(httpPost("localhost", "", "IPP"),
            "POST / HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/ipp\r\n"
            "Content-Length: 3\r\n\r\nIPP");
  EXPECT_EQ(httpPost("spooler.example.org:631", "PeerCred root", "IPP"),
            "POST / HTTP/1.1\r\nHost: spooler.example.org:631\r\nContent-Type: application/ipp\r\n"
            "Content-Length: 3\r\nAuthorization: PeerCred root\r\n\r\nIPP");
}

}  // namespace
}  // namespace quobex

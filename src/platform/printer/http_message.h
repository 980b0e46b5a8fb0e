// The HTTP the program speaks with the print spooler: a POST of an IPP
// request, and the spooler's answer read from the bytes as they come. No
// input or output here: the connection feeds the bytes and owns the waits.
#pragma once

#include <string>
#include <string_view>

namespace quobex {

struct HttpAnswer {
  int status = 0;
  std::string authenticate;     // the WWW-Authenticate fields, joined by ", "
  bool keepsConnection = true;  // false: the spooler closes after this answer
  std::string body;
};

enum class AnswerProgress {
  Incomplete,  // more bytes are needed
  Complete,
  Malformed,  // not an answer, larger than any the spooler gives, or cut off
};

struct ReadAnswer {
  AnswerProgress progress = AnswerProgress::Incomplete;
  HttpAnswer answer;  // Complete: the answer
};

// The answer in the bytes received so far; `closed` when the connection
// ended after them. Interim answers ("100 Continue") are passed over.
ReadAnswer readHttpAnswer(std::string_view bytes, bool closed);

// A POST of the IPP request body to the spooler's root resource.
std::string httpPost(std::string_view host, std::string_view authorization, std::string_view body);

}  // namespace quobex

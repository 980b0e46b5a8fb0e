/*
 * Builds IPP requests in layers and reads attributes back from the answers. The session's
 * newRequest makes the message, destinationRequest adds the queue, and jobRequest adds the job to
 * that; askFor can then narrow what the answer holds. The readers turn a missing attribute into an
 * empty or zero value, so callers test the answer's status separately with answeredOk.
 */
#include "platform/printer/ipp_requests.h"

namespace quobex {

namespace {

std::string percentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    // A plain char may be negative, and the shift below would then index outside kHex. As an
    // unsigned byte 0xC3 becomes "%C3"; a space becomes "%20".
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= 'a' && byte <= 'z') || c == '-' || c == '_' || c == '.' || c == '~') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

}  // namespace

IppMessage destinationRequest(const SpoolerSession& session, ipp_op_t operation,
                              const std::string& destination) {
  IppMessage request = session.newRequest(operation);
  // Encoding keeps the name a single path segment: a "/" in it becomes "%2F".
  const std::string uri = "ipp://localhost/printers/" + percentEncoded(destination);
  session.cups().ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                              uri.c_str());
  return request;
}

IppMessage jobRequest(const SpoolerSession& session, ipp_op_t operation,
                      const std::string& destination, int job) {
  IppMessage request = destinationRequest(session, operation, destination);
  session.cups().ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
  return request;
}

void askFor(const SpoolerSession& session, ipp_t* request,
            std::initializer_list<const char*> attributes) {
  const std::vector<const char*> names(attributes);
  session.cups().ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                               static_cast<int>(names.size()), nullptr, names.data());
}

// The view points into the message and is good only as long as the message lives. An attribute
// that is missing, or has no string, gives an empty view.
std::string_view stringOf(const SpoolerSession& session, ipp_t* message, const char* name,
                          ipp_tag_t tag) {
  ipp_attribute_t* attribute = session.cups().ippFindAttribute(message, name, tag);
  if (attribute == nullptr) return {};
  const char* value = session.cups().ippGetString(attribute, 0, nullptr);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

// A missing attribute and a true 0 look the same here; 0 is none of the state values that
// job_state.h names.
int integerOf(const SpoolerSession& session, ipp_t* message, const char* name, ipp_tag_t tag) {
  ipp_attribute_t* attribute = session.cups().ippFindAttribute(message, name, tag);
  return attribute == nullptr ? 0 : session.cups().ippGetInteger(attribute, 0);
}

std::vector<std::string> keywordsOf(const SpoolerSession& session, ipp_t* message,
                                    const char* name) {
  std::vector<std::string> keywords;
  ipp_attribute_t* attribute = session.cups().ippFindAttribute(message, name, IPP_TAG_KEYWORD);
  const int count = attribute == nullptr ? 0 : session.cups().ippGetCount(attribute);
  for (int i = 0; i < count; ++i) {
    if (const char* value = session.cups().ippGetString(attribute, i, nullptr)) {
      keywords.emplace_back(value);
    }
  }
  return keywords;
}

bool answeredOk(const SpoolerSession& session, ipp_t* response) {
  // Compares by number: plain success is 0, success with attributes ignored or substituted is 1,
  // with conflicting ones 2, and the errors lie far above.
  return session.cups().ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING;
}

// Meant for an answer that answeredOk turned down: a success code would fall to the default and
// come out as a fault.
DeviceStatus refusal(const SpoolerSession& session, ipp_t* response) {
  switch (session.cups().ippGetStatusCode(response)) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL:
      return DeviceCondition::NoPrinter;
    default:
      return DeviceCondition::WriteFault;
  }
}

}  // namespace quobex

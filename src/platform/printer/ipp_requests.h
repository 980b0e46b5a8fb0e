// The IPP requests the printer sends, and what it reads from the answers.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/channel_device.h"
#include "platform/printer/session.h"

namespace quobex {

// A request about the destination (a queue of the spooler).
IppMessage destinationRequest(const SpoolerSession& session, ipp_op_t operation,
                              const std::string& destination);
// A request about one job on the destination.
IppMessage jobRequest(const SpoolerSession& session, ipp_op_t operation,
                      const std::string& destination, int job);
// Asks for these attributes only.
void askFor(const SpoolerSession& session, ipp_t* request,
            std::initializer_list<const char*> attributes);

std::string_view stringOf(const SpoolerSession& session, ipp_t* message, const char* name,
                          ipp_tag_t tag);
int integerOf(const SpoolerSession& session, ipp_t* message, const char* name, ipp_tag_t tag);
std::vector<std::string> keywordsOf(const SpoolerSession& session, ipp_t* message,
                                    const char* name);

bool answeredOk(const SpoolerSession& session, ipp_t* response);
// A request the spooler answered with an error: no queue or no service is
// no printer, anything else a job it refused.
DeviceStatus refusal(const SpoolerSession& session, ipp_t* response);

}  // namespace quobex

// The three ways a report reaches its file: a device written where it is, a
// replacement put in the old file's place only when complete, and the file
// rewritten in place with its old content put back on failure.
#pragma once

#include <memory>
#include <string>

#include "console/channel_device.h"
#include "platform/report_file/io.h"

namespace quobex {

// A device or a FIFO, written where it is.
std::unique_ptr<ReportFileHandle> makeDeviceWriter(Descriptor fd);

// The new content in a file of its own in the directory (unnamed when
// `temporary` is empty), put in place of the report `name` by the commit:
// renamed over the old one when `replacing`, else given the name at once.
std::unique_ptr<ReportFileHandle> makeReplacement(Descriptor directory, std::string name,
                                                  Descriptor fd, std::string temporary,
                                                  bool replacing);

// The file itself rewritten at the commit; `old` is its content now, or
// only the start of it when `whole` is false.
std::unique_ptr<ReportFileHandle> makeRewrite(Descriptor fd, std::string old, bool whole);

}  // namespace quobex

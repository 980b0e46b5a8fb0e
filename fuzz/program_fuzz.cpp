// The whole program without a terminal: the input is redirected standard
// input, byte by byte, and the devices are in memory. Whatever the bytes, the
// program must end by itself (the end of the input at the latest), end in one
// of the ways redirected input can end it, and open nothing but the report
// file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/main_loop.h"
#include "calc/report.h"
#include "console/output_channel.h"
#include "console/termination.h"
#include "support/channel_fakes.h"
#include "support/scripted_keys.h"

namespace {

using namespace quobex;

void check(bool condition) {
  if (!condition) std::abort();
}

bool endsWith(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryDisplay display;
  TextScreen screen{display};
  testing::ScriptedKeys keys;
  keys.setRedirected(true);
  keys.type(std::string_view(reinterpret_cast<const char*>(data), size));
  KeyReader reader{keys, screen};

  testing::FakePrinterPort printers;
  testing::FakeFileSystem files;
  OutputChannels channels(printers, files);
  Services services{screen, reader,
                    [&](OutputDestination destination, const std::string& name,
                        const RamRequirement& requirement, const ServerProfile& profile) {
                      writeReport(channels, destination, name, requirement, profile);
                    }};
  EndContext context{screen, reader, [&] { channels.closeAllChannels(); }};
  // Standard output is thrown away, and there is no pause: no output writer
  // and no pause are given.

  ProgramState state;
  try {
    runProgram(services, state);
  } catch (const ProgramEnd& end) {
    check(end.cause == EndCause::Normal || end.cause == EndCause::Break ||
          end.cause == EndCause::Failure);
    // Redirected input ends a line being read with failure 62; nothing else
    // can fail with in-memory devices that accept everything.
    check(end.cause != EndCause::Failure || end.number == 62);
    finishProgram(end, context);
  }
  for (const auto& path : files.opened) check(endsWith(path, "/QUOBEX.TXT"));
  check(display.restored());
  return 0;
}

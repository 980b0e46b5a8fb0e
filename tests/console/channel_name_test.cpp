/*
 * Puts names through deviceOfName: the case of the letters does not matter, the colon must follow
 * the device's name, what comes after the colon is ignored ("com2:x" is Com2), and other names,
 * the empty one included, give None.
 */
#include "console/channel_name.h"

#include <gtest/gtest.h>

#include <string_view>

namespace quobex {
namespace {

TEST(DeviceOfName, NamesEachDeviceInAnyCaseAndNothingElse) {
  struct Case {
    std::string_view name;
    DeviceName device;
  };
  constexpr Case kCases[] = {
      {"KYBD:", DeviceName::Keyboard}, {"scrn:", DeviceName::Screen},
      {"Cons:", DeviceName::Console},  {"COM1:", DeviceName::Com1},
      {"com2:x", DeviceName::Com2},    {"LPT1:", DeviceName::Lpt1},
      {"lpt2:", DeviceName::Lpt2},     {"LpT3:", DeviceName::Lpt3},
      {"PIPE:", DeviceName::Pipe},     {"LPT4:", DeviceName::None},
      {"LPT1", DeviceName::None},  // no colon
      {"LPT:", DeviceName::None},  // three letters
      {"LPT1.TXT", DeviceName::None},  {"", DeviceName::None},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(deviceOfName(c.name), c.device);
  }
}

}  // namespace
}  // namespace quobex

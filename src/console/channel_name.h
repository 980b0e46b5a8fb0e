// What a name given to openChannel stands for: a device from the device name
// table, or a disk file and its full path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quobex {

enum class DeviceName { None, Keyboard, Screen, Console, Com1, Com2, Lpt1, Lpt2, Lpt3, Pipe };

// A name of five or more characters whose fifth is ":" names a device when
// its first four characters, upper-cased, are in the table; None otherwise.
DeviceName deviceOfName(std::string_view name);

// The printer number 1 to 3 for LPT1 to LPT3, else 0.
int printerNumberOf(DeviceName device);

// Whether the text after a device name's colon is blank.
bool deviceOptionsEmpty(std::string_view name);

// The full path of a disk file name: relative names are taken from
// `directory`, the last component (the file's own name) is upper-cased.
// nullopt for a malformed name. How long a path may be is the file system's
// to say when the file is opened.
std::optional<std::string> fullFilePath(std::string_view name, std::string_view directory);

// Only "a" to "z" change.
std::string upperCaseText(std::string_view text);

}  // namespace quobex

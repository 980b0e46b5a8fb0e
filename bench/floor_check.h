// The floor's own check: its bytes replayed in a terminal emulator.
#pragma once

#include <string_view>

#include "bench/fewest_bytes.h"

namespace bench {

// Whether `plan`, sent after `history` to an emulator of the window's size,
// shows `after`: every cell alike, the pen, the cursor's place where it is
// shown, its visibility and its shape.
bool floorHolds(std::string_view history, std::string_view plan, const ShownScreen& after,
                int columns, int rows);

}  // namespace bench

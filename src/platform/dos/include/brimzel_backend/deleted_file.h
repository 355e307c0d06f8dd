// What the DOS build records of a deleted file: nothing, since its command
// interpreter makes the copy as it always does.
#pragma once

namespace brimzel {

struct deleted_file {};

}  // namespace brimzel

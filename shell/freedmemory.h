#pragma once

// Hands the memory freed by a large clear back to the system, once the current
// event is done (so that whatever the clear lets go of later in that event is
// freed too). The C library keeps freed small blocks for reuse: after a thousand
// slides are emptied their pictures would otherwise still count as the program's.
void ReturnFreedMemoryLater();

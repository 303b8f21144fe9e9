// How the process's heap gets its memory from the system.
//
// Depends on: nothing. Offers: keepHeapMemory.
#pragma once

namespace eng {

// Asks the C library to keep the memory a frame frees for the next frame:
// the physics takes and frees large blocks every step, and by default glibc
// maps such a block anew each time or hands the top of the heap back, so a
// full field would ask the system for memory (and fault its pages in again)
// frame after frame. Large blocks come from the heap and the heap is not
// trimmed; what the process once needed it keeps. Called by the engine;
// once per process, later calls do nothing. Elsewhere than glibc, nothing.
void keepHeapMemory();

}  // namespace eng

#pragma once
// Process-wide allocator settings for an editor that moves full-size pictures between threads.

namespace base {

// Blocks of 256 KiB and more (pictures, audio buffers) are mapped on their own and given back to
// the system when freed, instead of staying in the freeing thread's heap. Without this the C
// library raises its threshold after the first such block is freed, and a few dozen decoder and
// encoder threads each keep tens of megabytes of freed pictures. Idempotent; nothing where the C
// library offers no such setting.
void ReturnLargeBlocksToTheSystem();

// Gives the pages of every thread's heap that hold no live block back to the system: for the end of a
// step that freed much in small blocks (the driver's state of programs built and released), which the
// heap keeps otherwise below the blocks still in use. Nothing where the C library cannot.
void ReturnFreedPagesToTheSystem();

}  // namespace base

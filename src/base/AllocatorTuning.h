#pragma once
// Process-wide allocator settings for an editor that moves full-size pictures between threads.

namespace base {

// Blocks of 256 KiB and more (pictures, audio buffers) are mapped on their own and given back to
// the system when freed, instead of staying in the freeing thread's heap. Without this the C
// library raises its threshold after the first such block is freed, and a few dozen decoder and
// encoder threads each keep tens of megabytes of freed pictures. Idempotent; nothing where the C
// library offers no such setting.
void ReturnLargeBlocksToTheSystem();

}  // namespace base

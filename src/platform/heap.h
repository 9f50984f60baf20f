#pragma once
// How the process's heap treats large blocks.

namespace tv {

// Large blocks (a page's bytes, its text) are given back to the system when freed. By default
// the C library learns to keep blocks of up to 32 MiB in its heaps once one such block is freed,
// and with several threads each heap then keeps the high-water mark of its own pages: a run of
// 8 MB pages held twice the bytes it used. Call once, first thing in main(). Never fails (does
// nothing where the C library has no such setting).
void returnLargeBlocksToTheSystem();

} // namespace tv

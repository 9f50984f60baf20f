#pragma once
// How the process's heap treats large blocks.

namespace tv {

// Large blocks (a page's bytes, its text) are given back to the system when freed, from now on
// for the whole process. By default the C library learns to keep blocks of up to 32 MiB in its
// heaps once one such block is freed, and with several threads each heap then keeps the
// high-water mark of its own pages: a crawl of 8 MB pages held nearly twice the bytes it used.
// The price is a page fault on the first touch of every such block (a count of large pages took
// a fifth more processor time), so only a crawl, whose memory has a stated bound, asks for it.
// Never fails (does nothing where the C library has no such setting).
void returnLargeBlocksToTheSystem();

} // namespace tv

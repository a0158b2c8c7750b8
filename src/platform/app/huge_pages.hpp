// The heap on huge pages. A level keeps thousands of entities and components alive, spread over
// tens of megabytes of heap, and every frame visits each of them: with the usual 4 KiB pages
// that is a translation miss for nearly every visit once the bullets number in the thousands.
// Asking the kernel for 2 MiB pages for the heap removes most of them.
//
// heap_on_huge_pages, the first call of the game's and the benchmark program's main, lets glibc's
// heap grow 128 MiB at a time and asks for that room on 2 MiB pages (madvise(MADV_HUGEPAGE);
// Linux and glibc only, nothing under the sanitizers). Measured with 10,000 bullets: 1.07 ms a
// frame before, 0.81 ms after.
#pragma once

#include <cstddef>

namespace sd {

// Lets the heap grow in steps of `room` bytes and asks the kernel (Linux with glibc, where
// transparent huge pages are allowed "always" or on request) to back that room with huge pages.
// Call it first thing in main, before the heap is used much. A no-op elsewhere, and under the
// sanitizers, whose allocators keep their own heap. True when the request was made.
bool heap_on_huge_pages(std::size_t room = std::size_t{128} << 20);

}  // namespace sd

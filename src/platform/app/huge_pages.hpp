// The heap on huge pages. A level keeps thousands of entities and components alive, spread over
// tens of megabytes of heap, and every frame visits each of them: with the usual 4 KiB pages
// that is a translation miss for nearly every visit once the bullets number in the thousands.
// Asking the kernel for 2 MiB pages for the heap removes most of them.
#pragma once

#include <cstddef>

namespace sd {

// Lets the heap grow in steps of `room` bytes and asks the kernel (Linux with glibc, where
// transparent huge pages are allowed "always" or on request) to back that room with huge pages.
// Call it first thing in main, before the heap is used much. A no-op elsewhere, and under the
// sanitizers, whose allocators keep their own heap. True when the request was made.
bool heap_on_huge_pages(std::size_t room = std::size_t{128} << 20);

}  // namespace sd

// Counts heap allocations made by the calling thread of the benchmark program: every malloc,
// calloc and realloc, which operator new goes through (both are replaced in alloc_counter.cpp).
#pragma once

#include <cstddef>

namespace sd::bench {
std::size_t allocation_count();
}

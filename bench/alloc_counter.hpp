// Counts heap allocations made by the benchmark program (global operator new is replaced in
// alloc_counter.cpp).
#pragma once

#include <cstddef>

namespace sd::bench {
std::size_t allocation_count();
}

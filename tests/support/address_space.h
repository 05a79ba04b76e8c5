#pragma once

#include <cstddef>

namespace test {

// Under Wine a 64-bit process gets its heap and stacks below 4 GB, where a pointer cut to
// 32 bits still works. Taking that space first makes later allocations land above it, so
// such a cut crashes here instead of only on a user's machine. Call it first thing in main.
void ReserveAddressSpaceBelow4Gb();

// This process's working set in bytes, as the system counts it.
std::size_t OwnWorkingSet();

}  // namespace test

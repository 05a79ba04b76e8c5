#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The test main takes the space below 4 GB, so a pointer cut to 32 bits cannot work here.
TEST(TestHarness, NewAllocationsLandAbove4Gb) {
#if defined(_WIN64)
  std::vector<std::unique_ptr<char[]>> blocks;
  for (int i = 0; i < 64; ++i) blocks.emplace_back(new char[1 << 16]);
  EXPECT_GE(reinterpret_cast<uintptr_t>(blocks.back().get()), uintptr_t{1} << 32);
#endif
}

}  // namespace

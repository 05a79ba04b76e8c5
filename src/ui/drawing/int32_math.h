#pragma once

#include <cstdint>

// 32-bit sums and differences that wrap as the machine does.
inline int32_t AddInt(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t SubtractInt(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Two 32-bit values as one small record.
struct PointPair {
  int32_t a = 0;
  int32_t b = 0;
};
inline PointPair MakePoint(int32_t a, int32_t b) { return PointPair{a, b}; }

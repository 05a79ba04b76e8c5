#include "support/address_space.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>

namespace test {

void ReserveAddressSpaceBelow4Gb() {
#if defined(_WIN64)
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  const uintptr_t granularity = info.dwAllocationGranularity;
  const uintptr_t limit = uintptr_t{1} << 32;
  uintptr_t address = reinterpret_cast<uintptr_t>(info.lpMinimumApplicationAddress);
  MEMORY_BASIC_INFORMATION region;
  while (address < limit && VirtualQuery(reinterpret_cast<void*>(address), &region, sizeof region)) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(region.BaseAddress);
    const uintptr_t end = base + region.RegionSize;
    if (region.State == MEM_FREE) {
      const uintptr_t start = (base + granularity - 1) / granularity * granularity;
      const uintptr_t stop = std::min(end, limit);
      if (stop > start) VirtualAlloc(reinterpret_cast<void*>(start), stop - start, MEM_RESERVE, PAGE_NOACCESS);
    }
    if (end <= address) break;
    address = end;
  }
#endif
}

std::size_t OwnWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  return K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.WorkingSetSize : 0;
}

}  // namespace test

#include "support/waits.h"

namespace test {

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (condition()) return true;
    if (GetTickCount64() - start >= timeoutMs) return false;
    Sleep(5);
  }
}

void SpendRealTime(DWORD milliseconds) { Sleep(milliseconds); }

}  // namespace test

#include "app/shell/delay_load.h"

#include <delayimp.h>
#include <mmsystem.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <utility>

namespace {

struct DelayedFunction {
  const char* name;
  int argumentBytes;
};

#define DELAY_IMPORT(name, bytes) {name, bytes},
constexpr DelayedFunction kDelayed[] = {
#include "app/shell/delay_imports.inc"
};
#undef DELAY_IMPORT

// Every argument of these functions takes 4 bytes on a 32-bit stack; the stand-in must pop as
// many as the function would. (On 64 bits the caller pops them.)
constexpr size_t kMostArguments = 10;

template <size_t>
using Argument = uintptr_t;

template <uintptr_t kResult, size_t... I>
uintptr_t WINAPI Failed(Argument<I>...) {
  SetLastError(ERROR_MOD_NOT_FOUND);
  return kResult;
}

// The stand-in for a function of that many arguments that fails with kResult.
template <uintptr_t kResult>
FARPROC StandIn(size_t arguments) {
  static const auto standIns = []<size_t... N>(std::index_sequence<N...>) {
    return std::array<FARPROC, sizeof...(N)>{[]<size_t... I>(std::index_sequence<I...>) {
      return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&Failed<kResult, I...>));
    }(std::make_index_sequence<N>())...};
  }(std::make_index_sequence<kMostArguments + 1>());
  return standIns[arguments];
}

// The failures the zero answer would turn into success.
constexpr uintptr_t kTrustFailure = static_cast<uint32_t>(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
constexpr uintptr_t kMciFailure = MCIERR_CANNOT_LOAD_DRIVER;
constexpr uintptr_t kWinsockFailure = 10091;  // WSASYSNOTREADY: nothing of Winsock runs after it

FARPROC WINAPI OnDelayLoadFailure(unsigned notice, PDelayLoadInfo info) {
  return DelayLoadFailureAnswer(notice, info && info->dlp.fImportByName ? info->dlp.szProcName : nullptr);
}

}  // namespace

FARPROC DelayLoadFailureAnswer(unsigned notice, const char* procName) {
  // A missing DLL: the program's own module stands in. It exports none of the names, so each
  // function then comes here again as a missing function.
  if (notice == dliFailLoadLib) return reinterpret_cast<FARPROC>(GetModuleHandleW(nullptr));
  if (notice != dliFailGetProc || !procName) return nullptr;
  for (const DelayedFunction& function : kDelayed) {
    if (std::strcmp(function.name, procName) != 0) continue;
    const size_t arguments = static_cast<size_t>(function.argumentBytes) / 4;
    if (arguments > kMostArguments) return nullptr;
    if (std::strcmp(procName, "WinVerifyTrust") == 0) return StandIn<kTrustFailure>(arguments);
    if (std::strcmp(procName, "mciSendStringW") == 0) return StandIn<kMciFailure>(arguments);
    if (std::strcmp(procName, "WSAStartup") == 0) return StandIn<kWinsockFailure>(arguments);
    return StandIn<0>(arguments);
  }
  return nullptr;
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
  if (HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
  if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
  wchar_t path[MAX_PATH];
  const UINT length = GetSystemDirectoryW(path, MAX_PATH);
  if (length == 0 || length + 1 + wcslen(name) >= MAX_PATH) return nullptr;
  path[length] = L'\\';
  wcscpy(path + length + 1, name);
  return LoadLibraryW(path);
}

void InstallDelayLoadFailureHandler() { __pfnDliFailureHook2 = OnDelayLoadFailure; }

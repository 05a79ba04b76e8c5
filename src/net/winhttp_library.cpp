#include "net/winhttp_library.h"

#include <mutex>

#include "app/shell/delay_load.h"

namespace {

struct Library {
  std::mutex lock;
  HMODULE module = nullptr;
  bool complete = false;
  WinHttpFunctions functions{};
};

Library& TheLibrary() {
  static Library library;
  return library;
}

template <typename Function>
bool Find(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return function != nullptr;
}

bool FindAll(HMODULE module, WinHttpFunctions& f) {
  return Find(module, "WinHttpAddRequestHeaders", f.addRequestHeaders) &&
         Find(module, "WinHttpCheckPlatform", f.checkPlatform) && Find(module, "WinHttpCloseHandle", f.closeHandle) &&
         Find(module, "WinHttpConnect", f.connect) &&
         Find(module, "WinHttpOpen", f.open) && Find(module, "WinHttpOpenRequest", f.openRequest) &&
         Find(module, "WinHttpQueryDataAvailable", f.queryDataAvailable) &&
         Find(module, "WinHttpQueryHeaders", f.queryHeaders) && Find(module, "WinHttpReadData", f.readData) &&
         Find(module, "WinHttpReceiveResponse", f.receiveResponse) &&
         Find(module, "WinHttpSendRequest", f.sendRequest) && Find(module, "WinHttpSetCredentials", f.setCredentials) &&
         Find(module, "WinHttpGetIEProxyConfigForCurrentUser", f.getUserProxyConfig) &&
         Find(module, "WinHttpGetProxyForUrl", f.getProxyForUrl) &&
         Find(module, "WinHttpQueryAuthSchemes", f.queryAuthSchemes) &&
         Find(module, "WinHttpSetOption", f.setOption) &&
         Find(module, "WinHttpSetTimeouts", f.setTimeouts);
}

}  // namespace

WinHttpUse::WinHttpUse() {
  Library& library = TheLibrary();
  const std::lock_guard<std::mutex> guard(library.lock);
  if (library.module) return;
  // Its reference is never given back (see the header).
  library.module = LoadSystemLibrary(L"winhttp.dll");
  library.complete = library.module && FindAll(library.module, library.functions);
}

WinHttpUse::operator bool() const {
  Library& library = TheLibrary();
  const std::lock_guard<std::mutex> guard(library.lock);
  return library.complete;
}

const WinHttpFunctions& WinHttp() { return TheLibrary().functions; }

DWORD WinHttpStatusCode(HINTERNET request) {
  DWORD status = 0, size = sizeof status;
  if (!WinHttp().queryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                              WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    return 0;
  return status;
}

BOOL WINAPI CloseWinHttpHandle(HINTERNET handle) { return WinHttp().closeHandle(handle); }

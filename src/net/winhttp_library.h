#pragma once

#include <windows.h>
#include <winhttp.h>

#include "app/shell/owned_handle.h"

// WinHTTP, loaded while a request needs it and freed when none does. Most runs use HTTP only
// for the start-up's server check; as an import the DLL, with the TLS and socket libraries
// it brings in, would stay for the rest of the run.
//
// A WinHttpUse holds the DLL; the functions of WinHttp() may be called while one is alive.
// Several may be alive on several threads; the last to go frees the DLL. A caller that makes
// several requests in a row holds one around them, so that the DLL is loaded once.

struct WinHttpFunctions {
  decltype(&::WinHttpAddRequestHeaders) addRequestHeaders;
  decltype(&::WinHttpCheckPlatform) checkPlatform;
  decltype(&::WinHttpCloseHandle) closeHandle;
  decltype(&::WinHttpConnect) connect;
  decltype(&::WinHttpCrackUrl) crackUrl;
  decltype(&::WinHttpGetIEProxyConfigForCurrentUser) getUserProxyConfig;
  decltype(&::WinHttpGetProxyForUrl) getProxyForUrl;
  decltype(&::WinHttpOpen) open;
  decltype(&::WinHttpOpenRequest) openRequest;
  decltype(&::WinHttpQueryAuthSchemes) queryAuthSchemes;
  decltype(&::WinHttpQueryDataAvailable) queryDataAvailable;
  decltype(&::WinHttpQueryHeaders) queryHeaders;
  decltype(&::WinHttpReadData) readData;
  decltype(&::WinHttpReceiveResponse) receiveResponse;
  decltype(&::WinHttpSendRequest) sendRequest;
  decltype(&::WinHttpSetCredentials) setCredentials;
  decltype(&::WinHttpSetOption) setOption;
  decltype(&::WinHttpSetTimeouts) setTimeouts;
};

class WinHttpUse {
 public:
  WinHttpUse();
  ~WinHttpUse();
  WinHttpUse(const WinHttpUse&) = delete;
  WinHttpUse& operator=(const WinHttpUse&) = delete;

  // False when the DLL or one of its functions is missing; WinHttp() must not be called then.
  explicit operator bool() const;
};

// The functions; only while a WinHttpUse that converts to true is alive.
const WinHttpFunctions& WinHttp();

// A session, connection or request handle, closed on the thread that owns it, before the
// WinHttpUse that opened it ends.
BOOL WINAPI CloseWinHttpHandle(HINTERNET handle);
using WinHttpHandle = OwnedHandle<CloseWinHttpHandle>;

// Keeps the DLL for the rest of the run: after a time-out, work the system handed to a worker
// thread (a name's resolution) may still be running in the DLL's code.
void KeepWinHttpLoaded();

#pragma once

#include <windows.h>
#include <winhttp.h>

#include "app/shell/owned_handle.h"

// WinHTTP, loaded at the first request and kept from then on. Not an import: a run whose start
// asks no server never maps it, nor the TLS and socket libraries it brings in.
//
// It is never freed: its own threads may outlive the calls that start them (a name's lookup
// wakes the caller and then still runs in the DLL's code), and nothing tells when the last of
// them has left.
//
// A WinHttpUse loads it when it is not yet loaded; the functions of WinHttp() may be called
// once one has converted to true, on any thread.

struct WinHttpFunctions {
  decltype(&::WinHttpAddRequestHeaders) addRequestHeaders;
  decltype(&::WinHttpCheckPlatform) checkPlatform;
  decltype(&::WinHttpCloseHandle) closeHandle;
  decltype(&::WinHttpConnect) connect;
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
  WinHttpUse(const WinHttpUse&) = delete;
  WinHttpUse& operator=(const WinHttpUse&) = delete;

  // False when the DLL or one of its functions is missing; WinHttp() must not be called then.
  explicit operator bool() const;
};

// The functions; only after a WinHttpUse has converted to true.
const WinHttpFunctions& WinHttp();

// The response's status code; 0 when the request has none.
DWORD WinHttpStatusCode(HINTERNET request);

// A session, connection or request handle, closed on the thread that owns it.
BOOL WINAPI CloseWinHttpHandle(HINTERNET handle);
using WinHttpHandle = OwnedHandle<CloseWinHttpHandle>;

// The floor window with the platform calls of the start-up's server check beside it, made the
// way the program makes them once its window shows: on a thread of their own, a WinHTTP COM
// request for a page's time, then a WinHTTP POST with every time-out set, both over https to
// an address where nothing listens. What the platform keeps after them (the TLS and crypto
// libraries, its thread pool) is its share of the program's working set, not the program's.
#include "floor_window.h"

#include <windows.h>
#include <oleauto.h>
#include <winhttp.h>

namespace {

// Nothing listens there: each request fails at once, as the placeholder server's fail offline.
constexpr wchar_t kTimePage[] = L"https://127.0.0.1:9/";
constexpr wchar_t kHost[] = L"127.0.0.1";
constexpr INTERNET_PORT kPort = 9;
constexpr wchar_t kApiPath[] = L"/api/notice";
constexpr int kTimeoutMs = 10'000;

// A method of the object called through IDispatch with its arguments in order.
bool Call(IDispatch* object, const wchar_t* name, VARIANT* arguments, UINT count) {
  DISPID id = 0;
  auto* wanted = const_cast<LPOLESTR>(name);
  if (FAILED(object->GetIDsOfNames(IID_NULL, &wanted, 1, LOCALE_USER_DEFAULT, &id))) return false;
  // IDispatch takes the arguments last first.
  VARIANT reversed[4];
  for (UINT i = 0; i < count; ++i) reversed[i] = arguments[count - 1 - i];
  DISPPARAMS parameters{reversed, nullptr, count, 0};
  VARIANT result;
  VariantInit(&result);
  const HRESULT called =
      object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, &result, nullptr, nullptr);
  VariantClear(&result);
  return SUCCEEDED(called);
}

VARIANT Text(const wchar_t* text) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(text);
  return value;
}

VARIANT Number(LONG number) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = number;
  return value;
}

VARIANT Flag(bool flag) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BOOL;
  value.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
  return value;
}

// The page's Date header through the WinHTTP COM object, as a HEAD request.
void AskTimePage() {
  const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  CLSID type{};
  IDispatch* request = nullptr;
  if (SUCCEEDED(CLSIDFromProgID(L"WinHttp.WinHttpRequest.5.1", &type)) &&
      SUCCEEDED(CoCreateInstance(type, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&request)))) {
    VARIANT timeouts[4] = {Number(kTimeoutMs), Number(kTimeoutMs), Number(kTimeoutMs), Number(kTimeoutMs)};
    Call(request, L"SetTimeouts", timeouts, 4);
    VARIANT open[3] = {Text(L"HEAD"), Text(kTimePage), Flag(false)};
    if (Call(request, L"Open", open, 3)) {
      Call(request, L"Send", nullptr, 0);
      Call(request, L"GetAllResponseHeaders", nullptr, 0);
    }
    for (VARIANT& argument : open) VariantClear(&argument);
    request->Release();
  }
  if (SUCCEEDED(initialised)) CoUninitialize();
}

// The server's POST through the flat WinHTTP functions, loaded from the system folder for the
// request and kept after it, as the program keeps it (its lookup threads may outlive a call).
void PostToServer() {
  HMODULE library = LoadLibraryExW(L"winhttp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!library) library = LoadLibraryW(L"winhttp.dll");
  if (!library) return;
  const auto find = [library](const char* name) { return reinterpret_cast<void*>(GetProcAddress(library, name)); };
  const auto open = reinterpret_cast<decltype(&WinHttpOpen)>(find("WinHttpOpen"));
  const auto connect = reinterpret_cast<decltype(&WinHttpConnect)>(find("WinHttpConnect"));
  const auto openRequest = reinterpret_cast<decltype(&WinHttpOpenRequest)>(find("WinHttpOpenRequest"));
  const auto setTimeouts = reinterpret_cast<decltype(&WinHttpSetTimeouts)>(find("WinHttpSetTimeouts"));
  const auto setOption = reinterpret_cast<decltype(&WinHttpSetOption)>(find("WinHttpSetOption"));
  const auto send = reinterpret_cast<decltype(&WinHttpSendRequest)>(find("WinHttpSendRequest"));
  const auto receive = reinterpret_cast<decltype(&WinHttpReceiveResponse)>(find("WinHttpReceiveResponse"));
  const auto close = reinterpret_cast<decltype(&WinHttpCloseHandle)>(find("WinHttpCloseHandle"));
  if (open && connect && openRequest && setTimeouts && setOption && send && receive && close) {
    HINTERNET session = open(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    HINTERNET connection = session ? connect(session, kHost, kPort, 0) : nullptr;
    HINTERNET request = connection ? openRequest(connection, L"POST", kApiPath, nullptr, WINHTTP_NO_REFERER,
                                                 WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE)
                                   : nullptr;
    if (request) {
      DWORD responseTimeout = kTimeoutMs;
      DWORD noCookies = WINHTTP_DISABLE_COOKIES;
      static char body[] = "appid=0&data=0";
      if (setTimeouts(request, kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs) &&
          setOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout, sizeof responseTimeout) &&
          setOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &noCookies, sizeof noCookies) &&
          send(request, L"Content-Type: application/x-www-form-urlencoded\r\n", static_cast<DWORD>(-1L), body,
               sizeof body - 1, sizeof body - 1, 0))
        receive(request, nullptr);
      close(request);
    }
    if (connection) close(connection);
    if (session) close(session);
  }
}

DWORD WINAPI CheckServer(void*) {
  AskTimePage();
  PostToServer();
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  HANDLE check = nullptr;
  const int result = RunFloorWindow(instance, L"FloorCheckBaselineWindow", [&check] {
    check = CreateThread(nullptr, 0, CheckServer, nullptr, 0, nullptr);
  });
  if (check) {
    WaitForSingleObject(check, INFINITE);
    CloseHandle(check);
  }
  return result;
}

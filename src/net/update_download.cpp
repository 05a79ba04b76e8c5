#include "net/update_download.h"

#include <windows.h>
#include <wininet.h>

#include <iterator>
#include <memory>

#include "app/shell/owned_handle.h"
#include "net/address_policy.h"
#include "net/http_text.h"

namespace {

using InternetHandle = OwnedHandle<InternetCloseHandle>;


bool HasNonAscii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

DWORD QueryNumber(HINTERNET request, DWORD query) {
  DWORD value = 0, size = sizeof value;
  if (!HttpQueryInfoW(request, query | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr)) return 0;
  return value;
}

// The address the request ended at, after any redirects.
std::string FinalAddress(HINTERNET request) {
  DWORD size = 0;
  InternetQueryOptionW(request, INTERNET_OPTION_URL, nullptr, &size);
  if (size == 0) return {};
  std::wstring address(size / sizeof(wchar_t) + 1, L'\0');
  if (!InternetQueryOptionW(request, INTERNET_OPTION_URL, address.data(), &size)) return {};
  address.resize(address.find(L'\0'));
  return FromWide(address);
}

bool WriteAll(HANDLE file, const uint8_t* data, DWORD size) {
  DWORD written = 0;
  return WriteFile(file, data, size, &written, nullptr) && written == size;
}

}  // namespace

int ProgressPercent(uint32_t total, uint32_t received) {
  if (total == 0) return 0;
  const double percent = static_cast<double>(received) * 100.0 / static_cast<double>(total);
  return percent >= 100.0 ? 100 : static_cast<int>(percent);
}

int DownloadFile(std::string_view url, const std::string& path, const DownloadProgress& progress,
                 const DownloadCancelled& cancelled) {
  std::string address(url);
  if (HasNonAscii(address)) {
    const std::optional<std::string> encoded = EncodeUri(address);
    if (!encoded) return -1;
    address = *encoded;
  }
  if (!IsPermittedAddress(address)) return -1;

  DWORD state = 0;
  InternetGetConnectedState(&state, 0);
  const std::wstring agent = L"Agent" + std::to_wstring(GetTickCount64());
  InternetHandle internet(InternetOpenW(agent.c_str(),
                                        (state & INTERNET_CONNECTION_PROXY) ? INTERNET_OPEN_TYPE_PRECONFIG
                                                                            : INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY,
                                        nullptr, nullptr, 0));
  if (!internet) return -1;
  // No Accept-Encoding: the executable's bytes are wanted as they are, not compressed.
  static constexpr wchar_t kHeaders[] =
      L"Accept: */*\r\nAccept-Language: zh-cn\r\n"
      L"User-Agent: Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)";
  InternetHandle request(InternetOpenUrlW(internet.get(), ToWide(address).c_str(), kHeaders,
                                          static_cast<DWORD>(std::size(kHeaders) - 1),
                                          INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE,
                                          0));
  if (!request) return -1;
  if (QueryNumber(request.get(), HTTP_QUERY_STATUS_CODE) != 200) return -1;
  if (!IsPermittedAddress(FinalAddress(request.get()))) return -1;

  OwnedFile file(CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
  if (!file) return -1;
  const uint32_t total = QueryNumber(request.get(), HTTP_QUERY_CONTENT_LENGTH);
  const ULONGLONG start = GetTickCount64();
  auto buffer = std::make_unique<uint8_t[]>(kDownloadReadSize);
  uint64_t received = 0;
  for (;;) {
    DWORD read = 0;
    if (!InternetReadFile(request.get(), buffer.get(), kDownloadReadSize, &read)) return -1;
    if (read == 0) break;
    if (!WriteAll(file.get(), buffer.get(), read)) return -1;
    received += read;
    if (received > UINT32_MAX) return -1;
    if (progress) {
      const ULONGLONG elapsed = GetTickCount64() - start;
      progress(total, static_cast<uint32_t>(received), elapsed == 0 ? 10u : static_cast<uint32_t>(elapsed));
    }
    if (cancelled && cancelled()) return -1;
  }
  // A connection that ends early reads like the end of the file.
  if (total != 0 && received != total) return -1;
  return 0;
}

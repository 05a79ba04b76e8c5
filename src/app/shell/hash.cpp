#include "app/shell/hash.h"

#include <algorithm>
#include <vector>

namespace {

class CryptContext {
 public:
  CryptContext() {
    if (!CryptAcquireContextW(&handle_, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) &&
        !CryptAcquireContextW(&handle_, nullptr, nullptr, PROV_RSA_FULL, 0)) {
      handle_ = 0;
    }
  }
  ~CryptContext() {
    if (handle_) CryptReleaseContext(handle_, 0);
  }
  CryptContext(const CryptContext&) = delete;
  CryptContext& operator=(const CryptContext&) = delete;
  HCRYPTPROV get() const { return handle_; }

 private:
  HCRYPTPROV handle_ = 0;
};

class CryptHash {
 public:
  CryptHash(HCRYPTPROV provider, ALG_ID algorithm) {
    if (!CryptCreateHash(provider, algorithm, 0, 0, &handle_)) handle_ = 0;
  }
  ~CryptHash() {
    if (handle_) CryptDestroyHash(handle_);
  }
  CryptHash(const CryptHash&) = delete;
  CryptHash& operator=(const CryptHash&) = delete;
  HCRYPTHASH get() const { return handle_; }

 private:
  HCRYPTHASH handle_ = 0;
};

}  // namespace

std::string HashHex(std::string_view bytes, ALG_ID algorithm, DWORD digestLength) {
  // Wine's provider hands out a digest for some cipher ids; Windows refuses them.
  if (digestLength == 0 || GET_ALG_CLASS(algorithm) != ALG_CLASS_HASH) return {};
  CryptContext context;
  if (!context.get()) return {};
  CryptHash hash(context.get(), algorithm);
  if (!hash.get()) return {};
  for (std::size_t done = 0; done < bytes.size();) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    if (!CryptHashData(hash.get(), reinterpret_cast<const BYTE*>(bytes.data() + done), chunk, 0)) return {};
    done += chunk;
  }
  std::vector<BYTE> digest(digestLength);
  DWORD length = digestLength;
  if (!CryptGetHashParam(hash.get(), HP_HASHVAL, digest.data(), &length, 0)) return {};
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (DWORD i = 0; i < length && i < digestLength; ++i) {
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 0x0F];
  }
  return hex;
}

std::string Md5Hex(std::string_view bytes, bool upperCase, bool sixteenDigits) {
  std::string hex = HashHex(bytes, CALG_MD5, 16);
  if (!upperCase) {
    for (char& c : hex) c = (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (sixteenDigits && hex.size() == 32) return hex.substr(8, 16);
  return hex;
}

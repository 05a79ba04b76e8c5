#include "net/signed_files.h"

#include <windows.h>
#include <wincrypt.h>

#include "app/shell/files.h"

namespace test {

std::string SignedFile(const char* name) { return std::string(SIGNED_FILES_DIR) + "\\" + name; }

std::string FileContents(const std::string& path) {
  const std::optional<ByteSet> bytes = ReadWholeFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

bool TrustTestRoot() {
  const std::string root = FileContents(SignedFile("root.cer"));
  if (root.empty()) return false;
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
  if (!store) return false;
  const bool added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(root.data()),
                                                      static_cast<DWORD>(root.size()), CERT_STORE_ADD_USE_EXISTING, nullptr);
  CertCloseStore(store, 0);
  return added;
}

std::string TestSignerPin() { return FileContents(SignedFile("pin.txt")); }

}  // namespace test

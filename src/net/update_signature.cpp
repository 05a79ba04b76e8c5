#include "net/update_signature.h"

#include <wincrypt.h>
#include <wintrust.h>
#include <softpub.h>

#include <algorithm>
#include <vector>

#include "app/shell/text.h"
#include "net/executable_image.h"
#include "net/payload_coding.h"

namespace {

std::vector<BYTE> Sha256(const BYTE* data, DWORD size) {
  std::vector<BYTE> digest(32);
  DWORD length = static_cast<DWORD>(digest.size());
  if (!CryptHashCertificate2(L"SHA256", 0, nullptr, data, size, digest.data(), &length) || length != 32) return {};
  return digest;
}

std::vector<BYTE> MessageParameter(HCRYPTMSG message, DWORD parameter) {
  DWORD size = 0;
  if (!CryptMsgGetParam(message, parameter, 0, nullptr, &size) || size == 0) return {};
  std::vector<BYTE> bytes(size);
  if (!CryptMsgGetParam(message, parameter, 0, bytes.data(), &size)) return {};
  bytes.resize(size);
  return bytes;
}

// The contents of a DER element: the bytes after its tag and length; empty when malformed.
std::vector<BYTE> ElementContents(const std::vector<BYTE>& element) {
  if (element.size() < 2) return {};
  std::size_t header = 2, length = element[1];
  if (length & 0x80) {
    const std::size_t count = length & 0x7F;
    if (count == 0 || count > 4 || element.size() < 2 + count) return {};
    length = 0;
    for (std::size_t i = 0; i < count; ++i) length = length << 8 | element[2 + i];
    header += count;
  }
  if (element.size() - header != length) return {};
  return std::vector<BYTE>(element.begin() + static_cast<std::ptrdiff_t>(header), element.end());
}

// The signed messageDigest attribute of the first signer equals SHA-256 of the signed
// content (the content's inner bytes, as PKCS #7 digests a content that is not plain data).
bool DigestMatchesContent(HCRYPTMSG message) {
  const std::vector<BYTE> signerBytes = MessageParameter(message, CMSG_SIGNER_INFO_PARAM);
  if (signerBytes.size() < sizeof(CMSG_SIGNER_INFO)) return false;
  const auto* signer = reinterpret_cast<const CMSG_SIGNER_INFO*>(signerBytes.data());
  if (!signer->HashAlgorithm.pszObjId || std::string_view(signer->HashAlgorithm.pszObjId) != szOID_NIST_sha256)
    return false;
  const CRYPT_ATTRIBUTE* digestAttribute = nullptr;
  for (DWORD i = 0; i < signer->AuthAttrs.cAttr; ++i) {
    const CRYPT_ATTRIBUTE& attribute = signer->AuthAttrs.rgAttr[i];
    if (attribute.pszObjId && std::string_view(attribute.pszObjId) == szOID_PKCS_9_MESSAGE_DIGEST) {
      if (digestAttribute || attribute.cValue != 1) return false;
      digestAttribute = &attribute;
    }
  }
  if (!digestAttribute) return false;
  DWORD size = 0;
  const CRYPT_ATTR_BLOB& value = digestAttribute->rgValue[0];
  if (!CryptDecodeObject(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, X509_OCTET_STRING, value.pbData, value.cbData, 0,
                         nullptr, &size))
    return false;
  std::vector<BYTE> decoded(size);
  if (!CryptDecodeObject(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, X509_OCTET_STRING, value.pbData, value.cbData, 0,
                         decoded.data(), &size))
    return false;
  const auto* signedDigest = reinterpret_cast<const CRYPT_DATA_BLOB*>(decoded.data());
  const std::vector<BYTE> content = ElementContents(MessageParameter(message, CMSG_CONTENT_PARAM));
  if (content.empty()) return false;
  const std::vector<BYTE> computed = Sha256(content.data(), static_cast<DWORD>(content.size()));
  return !computed.empty() && signedDigest->cbData == computed.size() &&
         std::equal(computed.begin(), computed.end(), signedDigest->pbData);
}

bool ChainIsTrusted(PCCERT_CHAIN_CONTEXT chain) {
  if (!chain) return false;
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  return CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_AUTHENTICODE, chain, &policy, &status) && status.dwError == 0;
}

// The signer's chain as the provider built it, or built here when it gave none.
bool SignerChainIsTrusted(CRYPT_PROVIDER_SGNR* signer, PCCERT_CONTEXT certificate) {
  if (signer->pChainContext) return ChainIsTrusted(signer->pChainContext);
  CERT_CHAIN_PARA parameters{};
  parameters.cbSize = sizeof parameters;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  // Local work only, as the provider's own: an abandoned update waits for this check to end.
  if (!CertGetCertificateChain(nullptr, certificate, nullptr, certificate->hCertStore, &parameters,
                               CERT_CHAIN_CACHE_ONLY_URL_RETRIEVAL, nullptr, &chain))
    return false;
  const bool trusted = ChainIsTrusted(chain);
  CertFreeCertificateChain(chain);
  return trusted;
}

std::string NormalisedPin(std::string_view pin) {
  std::string digits;
  for (char c : pin) {
    if (c == ' ' || c == ':') continue;
    digits += c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (digits.size() != 64 || !HexToBytes(digits)) return {};
  return digits;
}

SignatureVerdict CheckVerifiedSignature(CRYPT_PROVIDER_DATA* provider, std::string_view pinnedSha256) {
  if (!provider || !provider->hMsg) return SignatureVerdict::Unreadable;
  CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
  CRYPT_PROVIDER_CERT* signerCertificate = signer ? WTHelperGetProvCertFromChain(signer, 0) : nullptr;
  if (!signerCertificate || !signerCertificate->pCert) return SignatureVerdict::Unreadable;
  if (!SignerChainIsTrusted(signer, signerCertificate->pCert)) return SignatureVerdict::UntrustedRoot;
  if (!DigestMatchesContent(provider->hMsg)) return SignatureVerdict::ForgedDigest;
  const std::string pin = NormalisedPin(pinnedSha256);
  const std::string thumbprint =
      CertificateSha256(signerCertificate->pCert->pbCertEncoded, signerCertificate->pCert->cbCertEncoded);
  if (pin.empty() || thumbprint != pin) return SignatureVerdict::WrongSigner;
  return SignatureVerdict::Trusted;
}

}  // namespace

const char* SignatureVerdictName(SignatureVerdict verdict) {
  switch (verdict) {
    case SignatureVerdict::Trusted: return "trusted";
    case SignatureVerdict::NotVerified: return "not verified";
    case SignatureVerdict::UntrustedRoot: return "untrusted root";
    case SignatureVerdict::ForgedDigest: return "forged digest";
    case SignatureVerdict::WrongSigner: return "wrong signer";
    case SignatureVerdict::Unreadable: return "unreadable";
    case SignatureVerdict::UnsoundTable: return "unsound certificate table";
  }
  return "?";
}

std::string CertificateSha256(const BYTE* encoded, DWORD size) {
  const std::vector<BYTE> digest = Sha256(encoded, size);
  if (digest.empty()) return {};
  return BytesToHex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

SignatureVerdict VerifyExecutableSignature(HANDLE file, const std::wstring& path, std::string_view pinnedSha256) {
  if (!CertificateTableIsSound(file)) return SignatureVerdict::UnsoundTable;
  WINTRUST_FILE_INFO fileInfo{};
  fileInfo.cbStruct = sizeof fileInfo;
  fileInfo.pcwszFilePath = path.c_str();
  fileInfo.hFile = file;
  WINTRUST_DATA data{};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  // The pinned signer stands in for revocation: a withdrawn key means a new build.
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &fileInfo;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  HWND noWindow = static_cast<HWND>(INVALID_HANDLE_VALUE);
  const LONG status = WinVerifyTrust(noWindow, &action, &data);
  SignatureVerdict verdict = SignatureVerdict::NotVerified;
  if (status == ERROR_SUCCESS) verdict = CheckVerifiedSignature(WTHelperProvDataFromStateData(data.hWVTStateData), pinnedSha256);
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(noWindow, &action, &data);
  return verdict;
}

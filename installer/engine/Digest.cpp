// SHA-256 through OpenSSL's digest interface.
#include "Digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

// A digest needs nothing of the system's OpenSSL configuration, whose
// reading (and whatever it loads) would otherwise come with the first one.
const EVP_MD* Method() {
  static const EVP_MD* method = [] {
    OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr);
    return EVP_sha256();
  }();
  return method;
}

}  // namespace

Sha256::Sha256() : mContext(EVP_MD_CTX_new()) {
  if (mContext != nullptr && EVP_DigestInit_ex(mContext, Method(), nullptr) != 1) {
    EVP_MD_CTX_free(mContext);
    mContext = nullptr;
  }
}

Sha256::~Sha256() {
  // A null context is allowed here.
  EVP_MD_CTX_free(mContext);
}

void Sha256::Update(const void* data, size_t size) {
  if (mContext != nullptr && size > 0) EVP_DigestUpdate(mContext, data, size);
}

std::string Sha256::Finish() {
  if (mContext == nullptr) return {};
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(mContext, digest, &length);
  EVP_DigestInit_ex(mContext, Method(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0x0F];
  }
  return text;
}

// Capitals are refused: Finish writes lowercase, so two digests can be compared as plain strings.
bool IsSha256Text(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

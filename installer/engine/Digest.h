// SHA-256 digests of payload data, as lowercase hexadecimal text.
#pragma once

#include <cstddef>
#include <string>

typedef struct evp_md_ctx_st EVP_MD_CTX;

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  // False when the digest could not be started (no memory).
  bool Ready() const { return mContext != nullptr; }
  void Update(const void* data, size_t size);
  // The 64 hexadecimal digits; the digest starts again afterwards.
  std::string Finish();

 private:
  EVP_MD_CTX* mContext;
};

// True for 64 lowercase hexadecimal digits.
bool IsSha256Text(const std::string& text);

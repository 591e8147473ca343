// minisign's key and signature files, and Ed25519 signatures through
// libsodium. Each file is text: a line "untrusted comment: …", then a line
// of base64:
//
//   public key   "Ed", the key ID (8 bytes), the Ed25519 public key (32)
//   secret key   "Ed", the key-derivation algorithm (two zero bytes when the
//                key is not encrypted), "B2", a salt (32) and two limits
//                (8 each), then the key ID (8), the Ed25519 secret key (64)
//                and a BLAKE2b-256 checksum of "Ed", the key ID and the key
//                (zero bytes in a key that `minisign -G -W` made)
//   signature    "ED" (the signature is over the BLAKE2b-512 digest of the
//                file) or "Ed" (over the file itself), the key ID (8), the
//                signature (64); then a line "trusted comment: …" and the
//                base64 of a signature over the first signature and the
//                trusted comment, so that the comment cannot be changed.
//
// The key ID is shown as minisign shows it: the eight bytes read as a
// little-endian number, in hexadecimal without leading zeros.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

using MinisignKeyId = std::array<uint8_t, 8>;

struct MinisignPublicKey {
  MinisignKeyId id{};
  std::array<uint8_t, 32> key{};
  std::string comment;  // the untrusted comment, without its "untrusted comment: "
};

struct MinisignSecretKey {
  MinisignKeyId id{};
  std::array<uint8_t, 64> key{};
  ~MinisignSecretKey();  // the key's bytes are wiped
};

struct MinisignSignature {
  bool prehashed = true;  // "ED"; false for the older "Ed"
  MinisignKeyId keyId{};
  std::array<uint8_t, 64> signature{};
  std::string trustedComment;
  std::array<uint8_t, 64> globalSignature{};
};

// False, with why, when the text is not of its form. A secret key must be
// unencrypted, as `minisign -G -W` writes it, and whole.
bool ParsePublicKey(std::string_view text, MinisignPublicKey* key, std::string* why);
bool ParseSecretKey(std::string_view text, MinisignSecretKey* key, std::string* why);
bool ParseSignature(std::string_view text, MinisignSignature* signature, std::string* why);

std::string KeyIdText(const MinisignKeyId& id);
// The public half of a secret key (without a comment).
MinisignPublicKey PublicKeyOf(const MinisignSecretKey& key);

// Whether the signature and its trusted comment were made by the key over
// the message; false, with why, when not.
bool VerifySignature(const MinisignSignature& signature, const MinisignPublicKey& key,
                     std::string_view message, std::string* why);

// The signature file of message ("ED"), with minisign's own untrusted comment.
// Empty when the signature cannot be made.
std::string SignMessage(const MinisignSecretKey& key, std::string_view message,
                        const std::string& trustedComment);

// A new key pair: the secret key unencrypted, and the public key with the
// comment given. False when no key can be made.
bool MakeKeyPair(const std::string& comment, std::string* secretText, std::string* publicText);

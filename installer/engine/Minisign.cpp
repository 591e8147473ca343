// minisign's file formats, read and written here; the cryptography is
// libsodium's.
#include "Minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Converts keys and signatures between text and fixed-size arrays, and signs and verifies with
// them. The parsers share one path: Lines splits the text, Comment strips the prefixes, Decode
// demands an exact byte count, and fields are then copied from fixed offsets. SignMessage and
// MakeKeyPair lay out the same offsets and pass them through Encode. Signing, verifying and key
// making call Ready first and fail if libsodium cannot start.
constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr size_t kMaxCommentBytes = 1024;

// The sums follow the field order, and the code below uses the same offsets as plain numbers: 42
// bytes for a public key, 158 for a secret key, 74 for a signature. Changing a field means
// changing both.
constexpr size_t kPublicKeyBytes = 2 + 8 + 32;
constexpr size_t kSecretKeyBytes = 2 + 2 + 2 + 32 + 8 + 8 + 8 + 64 + 32;
constexpr size_t kSignatureBytes = 2 + 8 + 64;

bool Ready() {
  // sodium_init answers 0 the first time, 1 when it has already run and -1 on failure, so calling
  // this repeatedly is fine.
  return sodium_init() >= 0;
}

// The file's lines without their line ends; trailing blank lines left out.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Takes off one carriage return, so files with CRLF line ends parse the same. Blank lines in
    // the middle are kept and count towards the number of lines a parser expects.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// The bytes of a line of base64, which must decode to exactly `size` bytes.
bool Decode(std::string_view line, size_t size, std::vector<uint8_t>* bytes) {
  // The spare byte lets a line that decodes to one byte too many show up as a wrong length; longer
  // ones fail in the decoder for lack of room.
  bytes->assign(size + 1, 0);
  size_t length = 0;
  const char* end = nullptr;
  // Because an end pointer is passed, libsodium stops at the first character that is not base64
  // without failing. Comparing end with the line's end is what refuses trailing text.
  if (sodium_base642bin(bytes->data(), bytes->size(), line.data(), line.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != line.data() + line.size() || length != size) {
    return false;
  }
  bytes->resize(size);
  return true;
}

std::string Encode(const uint8_t* bytes, size_t size) {
  // The encoded length counts a terminating zero: 42 bytes need 56 characters, so 57 here. The
  // resize below drops that zero, which would otherwise end up inside the file's text.
  std::string text(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
  text.resize(strlen(text.c_str()));
  return text;
}

// The text after a comment line's prefix; false when the line has another.
bool Comment(std::string_view line, std::string_view prefix, std::string* comment) {
  // The prefix is compared first, so the subtraction runs only on a line at least as long as the
  // prefix and cannot wrap around.
  if (line.substr(0, prefix.size()) != prefix || line.size() - prefix.size() > kMaxCommentBytes)
    return false;
  comment->assign(line.substr(prefix.size()));
  return true;
}

// Answers false so that a caller can set the reason and return in one statement.
bool Fail(std::string* why, const char* text) {
  *why = text;
  return false;
}

// Hashes 2 + 8 + 64 = 74 bytes in three updates, which gives the same sum as one joined buffer
// without making another copy of the secret key.
void Checksum(const uint8_t* id, const uint8_t* key, uint8_t* sum) {
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, 32);
  crypto_generichash_update(&state, reinterpret_cast<const uint8_t*>("Ed"), 2);
  crypto_generichash_update(&state, id, 8);
  crypto_generichash_update(&state, key, 64);
  crypto_generichash_final(&state, sum, 32);
}

std::array<uint8_t, crypto_generichash_BYTES_MAX> Prehash(std::string_view message) {
  std::array<uint8_t, crypto_generichash_BYTES_MAX> digest;
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const uint8_t*>(message.data()),
                     message.size(), nullptr, 0);
  return digest;
}

// The comment goes in as it is, so the caller must have refused line breaks, as MakeKeyPair does.
std::string PublicKeyText(const MinisignKeyId& id, const uint8_t* key, const std::string& comment) {
  uint8_t bytes[kPublicKeyBytes];
  std::copy_n("Ed", 2, bytes);
  memcpy(bytes + 2, id.data(), 8);
  memcpy(bytes + 10, key, 32);
  return std::string(kUntrusted) + comment + "\n" + Encode(bytes, sizeof bytes) + "\n";
}

}  // namespace

MinisignSecretKey::~MinisignSecretKey() {
  // Unlike a plain memset before the object's end, sodium_memzero is not optimised away.
  sodium_memzero(key.data(), key.size());
}

bool ParsePublicKey(std::string_view text, MinisignPublicKey* key, std::string* why) {
  std::vector<std::string_view> lines = Lines(text);
  std::vector<uint8_t> bytes;
  if (lines.size() != 2 || !Comment(lines[0], kUntrusted, &key->comment) ||
      !Decode(lines[1], kPublicKeyBytes, &bytes)) {
    return Fail(why, "it is not a minisign public key");
  }
  if (memcmp(bytes.data(), "Ed", 2) != 0) return Fail(why, "its algorithm is not Ed25519");
  memcpy(key->id.data(), bytes.data() + 2, 8);
  memcpy(key->key.data(), bytes.data() + 10, 32);
  return true;
}

bool ParseSecretKey(std::string_view text, MinisignSecretKey* key, std::string* why) {
  std::vector<std::string_view> lines = Lines(text);
  std::string comment;
  std::vector<uint8_t> bytes;
  if (lines.size() != 2 || !Comment(lines[0], kUntrusted, &comment) ||
      !Decode(lines[1], kSecretKeyBytes, &bytes)) {
    return Fail(why, "it is not a minisign secret key");
  }
  const uint8_t* at = bytes.data();
  // Failures from here on set ok instead of returning, so that every one of them passes the wipe
  // of the decoded bytes at the end.
  bool ok = true;
  if (memcmp(at, "Ed", 2) != 0 || memcmp(at + 4, "B2", 2) != 0) {
    ok = Fail(why, "its algorithms are not Ed25519 and BLAKE2b");
  } else if (at[2] != 0 || at[3] != 0) {
    ok = Fail(why, "it is encrypted (make it with minisign -G -W, or use it with minisign)");
  } else {
    // The key ID starts at byte 54, the key at 62 and the checksum at 126.
    const uint8_t* id = at + 2 + 2 + 2 + 32 + 8 + 8;
    const uint8_t* stored = id + 8 + 64;
    uint8_t sum[32];
    Checksum(id, id + 8, sum);
    // minisign -W leaves the checksum out (all zero bytes): the key must then
    // be whole, its public half the one its seed makes.
    uint8_t zero[32] = {}, publicKey[32], secret[64];
    bool whole = sodium_memcmp(sum, stored, sizeof sum) == 0;
    if (!whole && sodium_memcmp(stored, zero, sizeof zero) == 0) {
      // The first 32 bytes of the key are the seed. This makes a second copy of the secret, wiped
      // as soon as the public halves can be compared.
      crypto_sign_seed_keypair(publicKey, secret, id + 8);
      whole = sodium_memcmp(publicKey, id + 8 + 32, sizeof publicKey) == 0;
      sodium_memzero(secret, sizeof secret);
    }
    if (!whole) {
      ok = Fail(why, "its checksum does not match: the key is damaged");
    } else {
      memcpy(key->id.data(), id, 8);
      memcpy(key->key.data(), id + 8, 64);
    }
  }
  sodium_memzero(bytes.data(), bytes.size());
  return ok;
}

bool ParseSignature(std::string_view text, MinisignSignature* signature, std::string* why) {
  std::vector<std::string_view> lines = Lines(text);
  std::string comment;
  std::vector<uint8_t> bytes, global;
  if (lines.size() != 4 || !Comment(lines[0], kUntrusted, &comment) ||
      !Decode(lines[1], kSignatureBytes, &bytes) ||
      !Comment(lines[2], kTrusted, &signature->trustedComment) ||
      !Decode(lines[3], signature->globalSignature.size(), &global)) {
    return Fail(why, "it is not a minisign signature");
  }
  // Only the case of the second letter tells the two forms apart, and it decides what
  // VerifySignature checks the signature over.
  if (memcmp(bytes.data(), "ED", 2) == 0) {
    signature->prehashed = true;
  } else if (memcmp(bytes.data(), "Ed", 2) == 0) {
    signature->prehashed = false;
  } else {
    return Fail(why, "its algorithm is not Ed25519");
  }
  memcpy(signature->keyId.data(), bytes.data() + 2, 8);
  memcpy(signature->signature.data(), bytes.data() + 10, 64);
  memcpy(signature->globalSignature.data(), global.data(), global.size());
  return true;
}

std::string KeyIdText(const MinisignKeyId& id) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  // Goes from the last byte to the first, as the number is little-endian: an ID of 01 02 and six
  // zero bytes gives 0000000000000201, shown as 201. An ID of zeros gives "0".
  for (size_t i = id.size(); i-- > 0;) {
    text += kHex[id[i] >> 4];
    text += kHex[id[i] & 0x0F];
  }
  size_t first = text.find_first_not_of('0');
  return first == std::string::npos ? "0" : text.substr(first);
}

MinisignPublicKey PublicKeyOf(const MinisignSecretKey& key) {
  MinisignPublicKey publicKey;
  publicKey.id = key.id;
  // An Ed25519 secret key holds its seed, then its public key.
  memcpy(publicKey.key.data(), key.key.data() + 32, 32);
  return publicKey;
}

bool VerifySignature(const MinisignSignature& signature, const MinisignPublicKey& key,
                     std::string_view message, std::string* why) {
  if (!Ready()) return Fail(why, "the signature cannot be checked");
  // The ID is only a label and proves nothing about the signer; it gives a clearer reason than a
  // failed signature would.
  if (signature.keyId != key.id) return Fail(why, "it was made with another key");
  int checked;
  if (signature.prehashed) {
    auto digest = Prehash(message);
    checked = crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(),
                                          key.key.data());
  } else {
    checked = crypto_sign_verify_detached(signature.signature.data(),
                                          reinterpret_cast<const uint8_t*>(message.data()),
                                          message.size(), key.key.data());
  }
  if (checked != 0) return Fail(why, "its signature does not match it");
  // The second signature covers the 64 bytes of the first followed by the comment, and is made
  // over those bytes directly even when the message was prehashed. SignMessage must join them in
  // the same order.
  std::string signed_(signature.signature.begin(), signature.signature.end());
  signed_ += signature.trustedComment;
  if (crypto_sign_verify_detached(signature.globalSignature.data(),
                                  reinterpret_cast<const uint8_t*>(signed_.data()), signed_.size(),
                                  key.key.data()) != 0) {
    return Fail(why, "its signature's trusted comment was changed");
  }
  return true;
}

std::string SignMessage(const MinisignSecretKey& key, std::string_view message,
                        const std::string& trustedComment) {
  // A line break in the comment would add a line, and ParseSignature wants exactly four. A
  // carriage return at its end would be dropped on reading, so the comment would no longer match
  // what was signed.
  if (!Ready() || trustedComment.size() > kMaxCommentBytes ||
      trustedComment.find_first_of("\r\n") != std::string::npos) {
    return {};
  }
  auto digest = Prehash(message);
  uint8_t bytes[kSignatureBytes];
  std::copy_n("ED", 2, bytes);
  memcpy(bytes + 2, key.id.data(), 8);
  crypto_sign_detached(bytes + 10, nullptr, digest.data(), digest.size(), key.key.data());
  std::string signed_(reinterpret_cast<const char*>(bytes + 10), 64);
  signed_ += trustedComment;
  uint8_t global[64];
  crypto_sign_detached(global, nullptr, reinterpret_cast<const uint8_t*>(signed_.data()),
                       signed_.size(), key.key.data());
  return std::string(kUntrusted) + "signature from minisign secret key\n" +
         Encode(bytes, sizeof bytes) + "\n" + std::string(kTrusted) + trustedComment + "\n" +
         Encode(global, sizeof global) + "\n";
}

bool MakeKeyPair(const std::string& comment, std::string* secretText, std::string* publicText) {
  if (!Ready() || comment.size() > kMaxCommentBytes ||
      comment.find_first_of("\r\n") != std::string::npos) {
    return false;
  }
  // The zeros matter: the two bytes after "Ed" stay zero, which ParseSecretKey takes as not
  // encrypted, and the salt and limits are left zero too.
  uint8_t bytes[kSecretKeyBytes] = {};
  uint8_t* id = bytes + 2 + 2 + 2 + 32 + 8 + 8;
  uint8_t* secret = id + 8;
  uint8_t publicKey[32];
  std::copy_n("Ed", 2, bytes);
  std::copy_n("B2", 2, bytes + 4);
  randombytes_buf(id, 8);
  crypto_sign_keypair(publicKey, secret);
  // The checksum goes right after the 64-byte key and covers the ID, so both must be filled in
  // first.
  Checksum(id, secret, secret + 64);
  *secretText = std::string(kUntrusted) + "minisign secret key, not encrypted\n" +
                Encode(bytes, sizeof bytes) + "\n";
  MinisignKeyId keyId;
  memcpy(keyId.data(), id, 8);
  *publicText = PublicKeyText(keyId, publicKey, comment);
  // Wipes only the binary copy; *secretText still holds the key, and the caller has to look after
  // it.
  sodium_memzero(bytes, sizeof bytes);
  return true;
}

// Reading a signed package's manifest and minisign's files: the input is a
// signature file, a public key file and a manifest, the first two each ended
// by a line "--8<--". The signature is checked with the key over the
// manifest, as an installer checks a package.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Manifest.h"
#include "Minisign.h"

namespace {

constexpr std::string_view kCut = "\n--8<--\n";

std::string_view Part(std::string_view& rest) {
  size_t cut = rest.find(kCut);
  std::string_view part = rest.substr(0, cut);
  rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + kCut.size());
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string_view signatureText = Part(rest);
  std::string_view keyText = Part(rest);
  std::string why;
  MinisignSecretKey secret;
  ParseSecretKey(keyText, &secret, &why);
  Manifest manifest;
  ParseManifest(rest, &manifest, &why);
  MinisignSignature signature;
  MinisignPublicKey key;
  if (ParseSignature(signatureText, &signature, &why) && ParsePublicKey(keyText, &key, &why)) {
    VerifySignature(signature, key, rest, &why);
  }
  return 0;
}

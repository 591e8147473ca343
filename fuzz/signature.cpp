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
#include "Parts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string_view signatureText = FuzzPart(rest);
  std::string_view keyText = FuzzPart(rest);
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

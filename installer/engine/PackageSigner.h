// Who signed a package, as the installer shows it.
#pragma once

#include <string>

struct PackageSigner {
  bool trusted = false;        // signed by a trusted key, and every file as its manifest says
  std::string keyId;           // hexadecimal, as minisign shows it
  std::string keyComment;      // the trusted key's comment: the publisher
  std::string trustedComment;  // the signature's trusted comment
  std::string untrustedWhy;    // read although it is not trusted: why it is not
};

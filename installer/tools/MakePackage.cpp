// Makes the payload of an installer package from a folder laid out like the
// bundle it updates, and signs the package:
//
//   MakePackage [--sign SECRETKEY] ROOT PACKAGE.pkg
//
// writes PACKAGE.pkg/Contents/Archive.pax.gz and Archive.bom; the package's
// Info.plist and Resources/ are the caller's, put in place first. With
// --sign, Contents/Manifest then lists every file under Contents/ and
// Contents/Manifest.minisig is its signature by SECRETKEY, a minisign secret
// key that is not encrypted (`minisign -G -W`, or MakeKey).
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "PackageSigning.h"
#include "PayloadWriter.h"

int main(int argc, char* argv[]) {
  const char* key = nullptr;
  int first = 1;
  if (argc == 5 && strcmp(argv[1], "--sign") == 0) {
    key = argv[2];
    first = 3;
  }
  if (argc - first != 2) {
    fprintf(stderr, "usage: MakePackage [--sign SECRETKEY] ROOT PACKAGE.pkg\n");
    return 2;
  }
  std::string package = argv[first + 1];
  mkdir(package.c_str(), 0755);
  mkdir((package + "/Contents").c_str(), 0755);
  std::string why;
  if (!WritePayload(argv[first], package, &why) ||
      (key != nullptr && !SignPackage(package, key, &why))) {
    fprintf(stderr, "MakePackage: %s\n", why.c_str());
    return 1;
  }
  return 0;
}

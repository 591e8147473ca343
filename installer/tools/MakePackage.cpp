// Makes the payload of an installer package from a folder laid out like the
// bundle it updates:
//
//   MakePackage ROOT PACKAGE.pkg
//
// writes PACKAGE.pkg/Contents/Archive.pax.gz and Archive.bom; the package's
// Info.plist and Resources/ are the caller's.
#include <stdio.h>
#include <sys/stat.h>

#include <string>

#include "PayloadWriter.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    fprintf(stderr, "usage: MakePackage ROOT PACKAGE.pkg\n");
    return 2;
  }
  std::string package = argv[2];
  mkdir(package.c_str(), 0755);
  mkdir((package + "/Contents").c_str(), 0755);
  std::string why;
  if (!WritePayload(argv[1], package, &why)) {
    fprintf(stderr, "MakePackage: %s\n", why.c_str());
    return 1;
  }
  return 0;
}

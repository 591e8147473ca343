// Makes a publisher's key pair in minisign's formats:
//
//   MakeKey SECRETKEY PUBLICKEY [COMMENT]
//
// SECRETKEY is written unencrypted (as `minisign -G -W` writes it), readable
// by its owner only; PUBLICKEY carries COMMENT, the name an installer shows
// for the packages the key signs. Neither file may exist already: a key is
// never replaced.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "FileAccess.h"
#include "Minisign.h"

namespace {

// Creates the file, which must not exist, with the bytes.
bool WriteNew(const char* path, const std::string& bytes, mode_t mode) {
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  bool ok = fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  int error = errno;
  if (fd >= 0 && close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) fprintf(stderr, "MakeKey: %s: %s\n", path, ErrorText(error).c_str());
  if (!ok && fd >= 0) unlink(path);
  return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: MakeKey SECRETKEY PUBLICKEY [COMMENT]\n");
    return 2;
  }
  std::string secret, publicKey;
  if (!MakeKeyPair(argc == 4 ? argv[3] : "minisign public key", &secret, &publicKey)) {
    fprintf(stderr, "MakeKey: no key can be made (a comment is one line)\n");
    return 1;
  }
  if (!WriteNew(argv[1], secret, 0600)) return 1;
  if (!WriteNew(argv[2], publicKey, 0644)) {
    unlink(argv[1]);
    return 1;
  }
  return 0;
}

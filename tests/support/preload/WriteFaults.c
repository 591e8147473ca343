/* Preloaded into the updater by the end-to-end tests of failing writes:
 * write() on a file whose name is WRITE_FAULTS_NAME answers EIO, as a
 * failing disk would, and every other write goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

ssize_t write(int fd, const void* buffer, size_t count) {
  static ssize_t (*real)(int, const void*, size_t);
  if (real == NULL) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  const char* name = getenv("WRITE_FAULTS_NAME");
  if (name != NULL && *name != '\0') {
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t length = readlink(link, target, sizeof target - 1);
    if (length > 0) {
      target[length] = '\0';
      const char* slash = strrchr(target, '/');
      if (slash != NULL && strcmp(slash + 1, name) == 0) {
        errno = EIO;
        return -1;
      }
    }
  }
  return real(fd, buffer, count);
}

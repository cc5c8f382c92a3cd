// A stand-in for another user of a shared directory who is quick: the first
// file that the program creates under a name holding $SWAP_MATCH has that
// name given, as soon as the program closes it, to $SWAP_WITH (a link that
// other user planted), as another member of a group-writable directory may
// do between any two calls of the program. Loaded with LD_PRELOAD.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

int watched = -1;
bool swapped = false;
char watchedPath[4096];

using OpenFunction = int (*)(const char*, int, ...);

int OpenAndNote(const char* symbol, const char* path, int flags, va_list modes) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) mode = static_cast<mode_t>(va_arg(modes, int));
  static OpenFunction realOpen = nullptr;
  static OpenFunction realOpen64 = nullptr;
  OpenFunction& real = strcmp(symbol, "open") == 0 ? realOpen : realOpen64;
  if (!real) real = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, symbol));
  const int fd = real(path, flags, mode);
  const char* match = getenv("SWAP_MATCH");
  if (fd >= 0 && (flags & O_CREAT) != 0 && match && !swapped && watched < 0 &&
      strstr(path, match) != nullptr) {
    watched = fd;
    snprintf(watchedPath, sizeof watchedPath, "%s", path);
  }
  return fd;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list modes;
  va_start(modes, flags);
  const int fd = OpenAndNote("open", path, flags, modes);
  va_end(modes);
  return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list modes;
  va_start(modes, flags);
  const int fd = OpenAndNote("open64", path, flags, modes);
  va_end(modes);
  return fd;
}

extern "C" int close(int fd) {
  static auto realClose = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "close"));
  const int result = realClose(fd);
  if (fd == watched) {
    watched = -1;
    swapped = true;
    if (const char* with = getenv("SWAP_WITH")) rename(with, watchedPath);
  }
  return result;
}

// Preloaded into a program under test (LD_PRELOAD): raises a signal in the
// program right after it has created a file exclusively (O_CREAT and
// O_EXCL) whose name begins with a given text, the n-th such creation, as
// an interrupt that comes between a file's creation and the program's next
// step.
//   VORN_SIGNAL_ON_CREATE=<signal>:<n>:<name start>
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

static int created;

static void afterCreate(const char* path, int flags, int fd) {
    if (fd < 0 || (flags & (O_CREAT | O_EXCL)) != (O_CREAT | O_EXCL)) return;
    const char* setting = getenv("VORN_SIGNAL_ON_CREATE");
    if (!setting) return;
    char* end = NULL;
    const long sig = strtol(setting, &end, 10);
    if (*end != ':') return;
    const long nth = strtol(end + 1, &end, 10);
    if (*end != ':') return;
    const char* start = end + 1;
    const char* slash = strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    if (strncmp(base, start, strlen(start)) != 0) return;
    if (++created == nth) raise((int)sig);
}

typedef int (*OpenFn)(const char*, int, ...);

static int openWith(const char* which, const char* path, int flags, mode_t mode) {
    OpenFn real = (OpenFn)dlsym(RTLD_NEXT, which);
    const int fd = real(path, flags, mode);
    afterCreate(path, flags, fd);
    return fd;
}

// The mode argument that follows flags when they ask for creation.
#define TAKE_MODE(flags, mode)                 \
    do {                                       \
        if ((flags) & O_CREAT) {               \
            va_list ap;                        \
            va_start(ap, flags);               \
            (mode) = (mode_t)va_arg(ap, int);  \
            va_end(ap);                        \
        }                                      \
    } while (0)

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    TAKE_MODE(flags, mode);
    return openWith("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    TAKE_MODE(flags, mode);
    return openWith("open64", path, flags, mode);
}

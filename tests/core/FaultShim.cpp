// A library preloaded into the separate saver to make the file system fail
// where a real one can: on the calls that touch files below the folder
// ZELM_FAULT_DIR, the call named by ZELM_FAULT_CALL fails with the error
// number ZELM_FAULT_ERRNO. Calls:
//  close, fsync, rename, link   the call itself (after closing, for close)
//  write                        write() once ZELM_FAULT_AFTER bytes went through
//  write+pwrite                 the same, and every pwrite() and
//                               copy_file_range() after that
//  tmpfile                      open() with O_TMPFILE, as where it is missing
// Anything else passes through unchanged.

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

extern "C" {

static const char* setting(const char* name)
{
    const char* value = getenv(name);
    return value != NULL ? value : "";
}

static int faultIs(const char* call)
{
    return strcmp(setting("ZELM_FAULT_CALL"), call) == 0;
}

static int faultErrno(void)
{
    return atoi(setting("ZELM_FAULT_ERRNO"));
}

static int pathInside(const char* path)
{
    const char* dir = setting("ZELM_FAULT_DIR");
    const size_t n = strlen(dir);
    return n > 0 && path != NULL && strncmp(path, dir, n) == 0;
}

static int fdInside(int fd)
{
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t got = readlink(link, path, sizeof path - 1);
    if (got <= 0)
        return 0;
    path[got] = '\0';
    return pathInside(path);
}

#define REAL(name) (reinterpret_cast<__typeof__(&name)>(dlsym(RTLD_NEXT, #name)))

int close(int fd)
{
    const int inside = faultIs("close") && fdInside(fd) && (fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDONLY;
    const int result = REAL(close)(fd);
    if (inside) {
        errno = faultErrno();
        return -1;
    }
    return result;
}

int fsync(int fd)
{
    if (faultIs("fsync") && fdInside(fd)) {
        errno = faultErrno();
        return -1;
    }
    return REAL(fsync)(fd);
}

int rename(const char* from, const char* to)
{
    if (faultIs("rename") && pathInside(to)) {
        errno = faultErrno();
        return -1;
    }
    return REAL(rename)(from, to);
}

int link(const char* from, const char* to)
{
    if (faultIs("link") && pathInside(to)) {
        errno = faultErrno();
        return -1;
    }
    return REAL(link)(from, to);
}

int linkat(int fromFd, const char* from, int toFd, const char* to, int flags)
{
    if (faultIs("link") && pathInside(to)) {
        errno = faultErrno();
        return -1;
    }
    return REAL(linkat)(fromFd, from, toFd, to, flags);
}

static long long writtenInside = 0;
static int writesFailing = 0;

ssize_t write(int fd, const void* data, size_t size)
{
    if ((faultIs("write") || faultIs("write+pwrite")) && fdInside(fd)) {
        if (writtenInside >= atoll(setting("ZELM_FAULT_AFTER"))) {
            writesFailing = 1;
            errno = faultErrno();
            return -1;
        }
        const ssize_t put = REAL(write)(fd, data, size);
        if (put > 0)
            writtenInside += put;
        return put;
    }
    return REAL(write)(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at)
{
    if (faultIs("write+pwrite") && writesFailing && fdInside(fd)) {
        errno = faultErrno();
        return -1;
    }
    return REAL(pwrite)(fd, data, size, at);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off_t at)
{
    return pwrite(fd, data, size, at);
}

ssize_t copy_file_range(int fromFd, off64_t* from, int toFd, off64_t* to, size_t size, unsigned int flags)
{
    if (faultIs("write+pwrite") && writesFailing && fdInside(toFd)) {
        errno = faultErrno();
        return -1;
    }
    return REAL(copy_file_range)(fromFd, from, toFd, to, size, flags);
}

static int openWith(int (*real)(const char*, int, ...), const char* path, int flags, mode_t mode)
{
    if (faultIs("tmpfile") && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return real(path, flags, mode);
}

int open(const char* path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(rest, int)) : 0;
    va_end(rest);
    return openWith(REAL(open), path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(rest, int)) : 0;
    va_end(rest);
    return openWith(REAL(open64), path, flags, mode);
}

} // extern "C"

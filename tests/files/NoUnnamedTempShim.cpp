// Preloaded into a program (LD_PRELOAD), makes the file system look like one without unnamed
// temporary files (FAT, exFAT, NTFS, NFS): every open with O_TMPFILE fails with EOPNOTSUPP, as
// the kernel answers there. Every other open goes through unchanged.
#include <cerrno>
#include <cstdarg>

#include <dlfcn.h>
#include <fcntl.h>

namespace {

// O_TMPFILE is more than one bit: on Linux it includes O_DIRECTORY. A plain non-zero test would
// therefore also refuse an ordinary open of a folder with O_RDONLY | O_DIRECTORY; comparing with
// the whole mask lets that one through.
bool wantsUnnamed(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

// Callers pass a mode only with these flags. Reading a variadic argument that was not passed is
// undefined behaviour, so this must hold before va_arg runs.
bool needsMode(int flags) { return (flags & O_CREAT) || wantsUnnamed(flags); }

// Fn must be the pointer type of the function called `name`; the cast checks nothing.
template <typename Fn>
Fn next(const char *name)
{
    // RTLD_NEXT searches only the objects loaded after this one. A default lookup could find the
    // wrapper itself, which would then call itself without end.
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// Fails the way open does, with -1 and the reason in errno, so a wrapper can return its result
// directly.
int refuse()
{
    errno = EOPNOTSUPP;
    return -1;
}

}  // namespace

// The mode argument that follows `last` when the flags call for one.
#define SHIM_MODE(last)                                                                            \
    mode_t mode = 0;                                                                               \
    if (needsMode(flags)) {                                                                        \
        va_list args;                                                                              \
        va_start(args, last);                                                                      \
        mode = mode_t(va_arg(args, int));                                                          \
        va_end(args);                                                                              \
    }                                                                                              \
    if (wantsUnnamed(flags))                                                                       \
        return refuse();

// The refusal comes before the lookup, so only a forwarded call resolves the real function, once,
// on first use. For example, O_RDWR | O_TMPFILE with 0600 returns -1 here, while O_RDONLY goes on
// with mode 0, which the real function ignores.
#define SHIM_OPEN(NAME)                                                                            \
    extern "C" int NAME(const char *path, int flags, ...)                                          \
    {                                                                                              \
        SHIM_MODE(flags)                                                                           \
        static auto real = next<int (*)(const char *, int, ...)>(#NAME);                           \
        return real(path, flags, mode);                                                            \
    }

// As SHIM_OPEN, with dirfd handed on untouched so that relative paths still start from the
// caller's folder. The parameter must be called `flags`, because SHIM_MODE uses that name.
#define SHIM_OPENAT(NAME)                                                                          \
    extern "C" int NAME(int dirfd, const char *path, int flags, ...)                               \
    {                                                                                              \
        SHIM_MODE(flags)                                                                           \
        static auto real = next<int (*)(int, const char *, int, ...)>(#NAME);                      \
        return real(dirfd, path, flags, mode);                                                     \
    }

// The checked forms that _FORTIFY_SOURCE builds call when the flags are not known at compile time.
#define SHIM_OPEN_2(NAME)                                                                          \
    extern "C" int NAME(const char *path, int flags)                                               \
    {                                                                                              \
        if (wantsUnnamed(flags))                                                                   \
            return refuse();                                                                       \
        static auto real = next<int (*)(const char *, int)>(#NAME);                                \
        return real(path, flags);                                                                  \
    }

// These forms take no mode, and glibc aborts the program when the flags would need one. Testing
// for O_TMPFILE first turns that abort into the ordinary EOPNOTSUPP failure.
#define SHIM_OPENAT_2(NAME)                                                                        \
    extern "C" int NAME(int dirfd, const char *path, int flags)                                    \
    {                                                                                              \
        if (wantsUnnamed(flags))                                                                   \
            return refuse();                                                                       \
        static auto real = next<int (*)(int, const char *, int)>(#NAME);                           \
        return real(dirfd, path, flags);                                                           \
    }

// Preloading replaces functions by symbol name, so each name needs its own wrapper; a call through
// a name left out would bypass the refusal.
SHIM_OPEN(open)
SHIM_OPEN(open64)
SHIM_OPENAT(openat)
SHIM_OPENAT(openat64)
SHIM_OPEN_2(__open_2)
SHIM_OPEN_2(__open64_2)
SHIM_OPENAT_2(__openat_2)
SHIM_OPENAT_2(__openat64_2)

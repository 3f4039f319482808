#include "renderer/gl_assert.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__) && !defined(__UCLIBC__)
// The C library's own assertion report; <assert.h> declares it only for
// builds without NDEBUG.
extern "C" void __assert_fail(const char* assertion, const char* file, unsigned int line,
                              const char* function) noexcept __attribute__((__noreturn__));
#else
extern "C" const char* __progname;
#endif

void rendererAssertionFailed(const char* expression, const char* file, unsigned line,
                             const char* signature) {
    // The message names the module by its file name, not by the build's
    // absolute path.
    const char* slash = std::strrchr(file, '/');
    const char* module = slash ? slash + 1 : file;
#if defined(__GLIBC__) && !defined(__UCLIBC__)
    __assert_fail(expression, module, line, signature);
#else
    std::fprintf(stderr, "%s: %s:%u: %s: Assertion `%s' failed.\n", __progname, module, line, signature,
                 expression);
    std::fflush(stderr);
    std::abort();
#endif
}

/*
 * Writes one "host: "-prefixed printf-style message to standard error and appends the newline
 * itself.
 */
#include "runtime/gp2x/host/host_log.h"

#include <cstdarg>
#include <cstdio>

void hostLog(const char* format, ...) {
    std::fputs("host: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

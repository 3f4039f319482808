#include "runtime/lifecycle.h"

#include <cstdio>

void shutdownRuntime() {
    std::puts("shutdown");
    std::fflush(stdout);
}

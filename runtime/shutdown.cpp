#include "runtime/lifecycle.h"

#include "network/net_session.h"

#include <cstdio>

void shutdownRuntime() {
    std::puts("shutdown");
    std::fflush(stdout);

    if (netSession != nullptr) {
        releaseNetSession(netSession);
        netSession = nullptr;
    }
}

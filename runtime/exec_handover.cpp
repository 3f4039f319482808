/*
 * Hooks sit in a list created on first use, so hooks added during static set-up are kept; each
 * runs after the flush.
 */
#include "runtime/exec_handover.h"

#include <cstdio>
#include <vector>

namespace {
std::vector<PreExecHook>& hooks() {
    static std::vector<PreExecHook> list;
    return list;
}
}  // namespace

void addPreExecHook(PreExecHook hook) { hooks().push_back(hook); }

void prepareForExec() {
    std::fflush(stdout);
    for (PreExecHook hook : hooks()) hook();
}

void prepareForShell() { std::fflush(stdout); }

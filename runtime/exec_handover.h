// What the runtime does right before it hands the process to another program
// (execl) or to a shell (system): standard output is flushed, then every
// registered hook runs, so nothing buffered is lost when the process image is
// replaced.
#pragma once

using PreExecHook = void (*)();

// Hooks run in registration order; each must be safe to run more than once.
void addPreExecHook(PreExecHook hook);

// Flushes standard output and runs the hooks. Call right before execl.
void prepareForExec();

// Flushes standard output only. Call right before system().
void prepareForShell();

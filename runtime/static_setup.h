// Static set-up of the runtime's units and the exit-time handlers they
// register. It runs before main in one fixed order, whatever order the linker
// puts the object files in, so the handlers run in the reverse of that order
// at a normal exit. It first installs the hooks through which the lower
// libraries reach the lifecycle (END on a fatal error, the clock's origin,
// the frame step).
#pragma once

// Sets up the core globals (the shared-object registry, the line-file cache,
// the file channels, the INI store and the command line text) and registers their exit-time handlers
// and the hooks that write files back before a hand-over to another program.
void initRuntimeCoreGlobals();

// Makes the application title empty and registers its destructor.
void initApplicationTitle();

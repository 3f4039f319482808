// Static set-up of the runtime's units and the exit-time handlers they
// register. It runs before main in one fixed order, whatever order the linker
// puts the object files in, so the handlers run in the reverse of that order
// at a normal exit.
#pragma once

// Sets up the core globals (command line text and, as the file layers arrive,
// the line-file cache, the file channels and the INI store) and registers
// their exit-time handlers.
void initRuntimeCoreGlobals();

// Makes the application title empty and registers its destructor.
void initApplicationTitle();

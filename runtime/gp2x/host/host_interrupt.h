// Interrupts of a run on a PC (Ctrl+C, a kill): the stand-in ends the
// program through its exit-time END, as a normal end would, instead of
// letting the signal kill it with its private folder and log half written.
#pragma once

// Catches SIGINT and SIGTERM from now on; a second one kills at once.
void hostCatchInterrupts();

// Ends the process (exit status 128 + the signal's number, through the
// exit-time handlers) when an interrupt came; called where the stand-in
// gets control regularly: device reads and presentations.
void hostEndIfInterrupted();

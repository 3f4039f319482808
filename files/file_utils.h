// The language's file-system commands on real files (never the data
// archive): whether a file or folder exists, a file's size, deleting and
// copying files, and the current folder. They report failure in their
// results and never end the program.
#pragma once

#include "values/rt_string.h"

// 1.0 when the file opens for reading (a name differing only in case
// counts), else 0.0.
double fileExists(const RtString& name);

// The size in bytes of a regular file, held to 0..4294967295; 0.0 for a
// missing file and for anything that is not a regular file.
double getFileSize(const RtString& name);

// The C library's remove: 0 done, -1 not done.
int deleteFile(const RtString& name);

// Copies in blocks of 4096 bytes. A missing source, or one that is not a
// regular file, does nothing; a destination that is the source itself is
// left alone; a copy that fails half-way deletes the destination.
void copyFile(const RtString& source, const RtString& destination);

// 1 when the name exists and is a folder, else 0.
int directoryExists(const char* name);

// The current folder with '/' for every '\\' and a trailing "/" (just "/"
// when it cannot be had), constructed in result.
void getCurrentDirectory(RtString& result);

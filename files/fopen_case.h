// Opening data files whose names may differ in case from what a program asks
// for: fopen_case opens like fopen and, for reading, falls back to the entry
// of the file's folder whose name matches the last path component without
// regard to case.
#pragma once

#include <cstdio>
#include <string>

// An open stream, or null. Modes with 'w' or 'a' never search the folder.
FILE* fopen_case(const char* path, const char* mode);

// The path fopen_case would open for path and mode: the path itself when the
// mode writes or appends or when the path opens for reading, else the
// case-insensitive match in the path's folder, else an empty text. Prints
// nothing and opens nothing but the probe of the exact name.
std::string caseResolvedPath(const char* path, const char* mode);

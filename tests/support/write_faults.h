// Faults for the whole-file writers, each run in a forked copy of the test
// process (forked_call.h): a disk that is full once a file reaches a given
// size, and a process killed right before it renames its new file into
// place. Also: the names in a folder, to see that no new file was left
// behind.
#pragma once

#include "files/atomic_file.h"
#include "tests/support/forked_call.h"

#include <csignal>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/resource.h>

// A write that would make a file longer than limit bytes fails with EFBIG,
// as on a full disk (the signal the kernel sends first is ignored).
// Call in a forked copy only.
inline void fillDiskAt(rlim_t limit) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit bound{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &bound) != 0) _exit(98);
}

template <typename Body>
ForkedResult runWithDiskFullAt(rlim_t limit, Body body) {
    return runForked([&body, limit] {
        fillDiskAt(limit);
        body();
    });
}

// The body is killed with SIGKILL once its new file is written and closed,
// before the rename: the result has exited false.
template <typename Body>
ForkedResult runKilledBeforeRename(Body body) {
    return runForked([&body] {
        setAtomicFileCommitHook([](const char*, const char*) { ::kill(::getpid(), SIGKILL); });
        body();
    });
}

inline std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(dir);
    }
    return names;
}

// Runs a piece of test code in a forked copy of the test process, with its
// standard output captured: for code that ends the program. runChild (in
// child_process.h) runs a separate program instead.
#pragma once

#include "runtime/settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct ForkedResult {
    bool exited = false;  // ended through exit, not a signal
    int status = -1;      // its exit status
    std::string out;      // everything it wrote to standard output
};

// Status of a forked copy whose body returned instead of ending the program.
constexpr int FORKED_BODY_RETURNED = 99;

template <typename Body>
ForkedResult runForked(Body body) {
    ForkedResult result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
        body();
        std::fflush(stdout);
        _exit(FORKED_BODY_RETURNED);
    }
    close(fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, size_t(n));
    close(fds[0]);
    int wstatus = 0;
    if (pid < 0 || waitpid(pid, &wstatus, 0) != pid) return result;
    result.exited = WIFEXITED(wstatus);
    result.status = result.exited ? WEXITSTATUS(wstatus) : -1;
    return result;
}

// Runs body forked with the debug setting on, so that the END report shows
// the stored error code after "-End On Line".
template <typename Body>
ForkedResult runForkedWithEndReport(Body body) {
    return runForked([&body] {
        debugSetting = 1;
        body();
    });
}

// The error code the END report of a forked run shows, or -1 when it did not
// end through END ("shutdown" first, "exit" last, status 0).
inline int endedWithCode(const ForkedResult& r) {
    if (!r.exited || r.status != 0) return -1;
    const std::string marker = "-End On Line\n";
    size_t at = r.out.find(marker);
    if (at == std::string::npos) return -1;
    if (r.out.find("shutdown\n") > at) return -1;
    // The screen driver's clean-up, the last exit-time handler, may follow.
    std::string out = r.out;
    const std::string cleanUp = "Cleaning up...";
    if (out.size() >= cleanUp.size() && out.compare(out.size() - cleanUp.size(), cleanUp.size(), cleanUp) == 0)
        out.resize(out.size() - cleanUp.size());
    if (out.size() < 5 || out.compare(out.size() - 5, 5, "exit\n") != 0) return -1;
    return std::atoi(r.out.c_str() + at + marker.size());
}

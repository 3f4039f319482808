// Runs a piece of test code in a forked child with its standard output
// captured, for code that ends the program.
#pragma once

#include "runtime/settings.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct ChildOutcome {
    bool exited = false;  // ended through exit, not a signal
    int status = -1;      // its exit status
    std::string out;      // everything it wrote to standard output
};

// Status of a child whose body returned instead of ending the program.
constexpr int BODY_RETURNED = 99;

// The child runs with the debug setting on, so the END report shows the
// stored error code after "-End On Line".
template <typename Body>
ChildOutcome runInChild(Body body) {
    ChildOutcome outcome;
    int fds[2];
    if (pipe(fds) != 0) return outcome;
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
        debugSetting = 1;
        body();
        std::fflush(stdout);
        _exit(BODY_RETURNED);
    }
    close(fds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) outcome.out.append(buffer, size_t(n));
    close(fds[0]);
    int wstatus = 0;
    if (pid < 0 || waitpid(pid, &wstatus, 0) != pid) return outcome;
    outcome.exited = WIFEXITED(wstatus);
    outcome.status = outcome.exited ? WEXITSTATUS(wstatus) : -1;
    return outcome;
}

// The error code the END report of a child shows, or -1 when the child did
// not end through END with status 0.
inline int endedWithCode(const ChildOutcome& c) {
    if (!c.exited || c.status != 0) return -1;
    const std::string marker = "-End On Line\n";
    size_t at = c.out.find(marker);
    if (at == std::string::npos) return -1;
    if (c.out.find("shutdown\n") > at) return -1;
    if (c.out.size() < 5 || c.out.compare(c.out.size() - 5, 5, "exit\n") != 0) return -1;
    return std::atoi(c.out.c_str() + at + marker.size());
}

/*
 * Runs the driver program as a child process connected by two pipes, one feeding its standard
 * input and one reading its standard output. `command` writes one line and then reads output until
 * a line starting with "= " arrives, returning the rest of that line. Any output after the answer
 * stays in `buffered` for the next call. `finish` closes the child's input and waits for it to
 * exit, and `kill` forces it to end. The destructor tries `finish` first and falls back on `kill`.
 */
#include "tests/network/driver_process.h"

#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

DriverProcess::DriverProcess() {
    int input[2];
    int output[2];
    // If a pipe cannot be made, pid and both descriptors stay -1, so `command` returns "<not
    // sent>" and `finish` returns -1.
    if (::pipe(input) != 0 || ::pipe(output) != 0) return;
    pid = ::fork();
    // The child closes all four original pipe ends after redirecting, so the driver sees end of
    // input as soon as the parent closes `toChild`; 127 is its exit status when the exec fails.
    if (pid == 0) {
        ::dup2(input[0], 0);
        ::dup2(output[1], 1);
        ::close(input[0]);
        ::close(input[1]);
        ::close(output[0]);
        ::close(output[1]);
        ::execl(NET_DRIVER_PATH, NET_DRIVER_PATH, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    ::close(output[1]);
    toChild = input[1];
    fromChild = output[0];
}

DriverProcess::~DriverProcess() {
    // The child gets three seconds to exit on its own after its input is closed before it is
    // killed.
    if (pid > 0 && finish(3000) < 0) kill();
    if (fromChild >= 0) ::close(fromChild);
}

std::string DriverProcess::readAnswer(int milliseconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        size_t end;
        while ((end = buffered.find('\n')) != std::string::npos) {
            std::string line = buffered.substr(0, end);
            buffered.erase(0, end + 1);
            // Output lines without the "= " prefix are discarded.
            if (line.rfind("= ", 0) == 0) return line.substr(2);
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return "<no answer>";
        pollfd one{fromChild, POLLIN, 0};
        // A poll timeout loops back so the deadline check ends the wait.
        if (::poll(&one, 1, int(left.count())) <= 0) continue;
        char chunk[512];
        ssize_t n = ::read(fromChild, chunk, sizeof chunk);
        if (n <= 0) return "<no answer>";
        buffered.append(chunk, size_t(n));
    }
}

std::string DriverProcess::command(const std::string& line, int milliseconds) {
    std::string text = line + "\n";
    if (toChild < 0 || ::write(toChild, text.data(), text.size()) != ssize_t(text.size())) return "<not sent>";
    return readAnswer(milliseconds);
}

int DriverProcess::finish(int milliseconds) {
    if (pid <= 0) return -1;
    if (toChild >= 0) {
        ::close(toChild);
        toChild = -1;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    int status = 0;
    // The child is checked every 2 ms; on a timeout pid is kept, so `kill` can still end and reap
    // the child.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pid = -1;
    // A child ended by a signal also reports -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void DriverProcess::kill() {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    if (toChild >= 0) ::close(toChild);
    toChild = -1;
}

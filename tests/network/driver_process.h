// The network driver program run as a child process, spoken to line by
// line: a command goes to its standard input, its "= " answer comes back.
#pragma once

#include <string>
#include <sys/types.h>

class DriverProcess {
public:
    DriverProcess();
    ~DriverProcess();
    DriverProcess(const DriverProcess&) = delete;
    DriverProcess& operator=(const DriverProcess&) = delete;

    // The answer to one command, or "<no answer>" by the deadline.
    std::string command(const std::string& line, int milliseconds = 5000);
    // Closes its input and waits for it to end; its exit status, or -1.
    int finish(int milliseconds = 5000);
    // Ends it at once, as a crash would.
    void kill();

private:
    std::string readAnswer(int milliseconds);
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
    std::string buffered;
};

/*
 * Runs a program as a child process with chosen arguments, environment, working directory and
 * standard input. It collects standard output and standard error through pipes until both close or
 * the timeout passes, then reports the exit status or the signal. splitLines, TempFolder and the
 * file helpers serve the tests that read these results.
 */
#include "tests/support/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// End of file, or any error other than EINTR and EAGAIN, marks the pipe closed and ends reading
// from it.
void readAvailable(int fd, std::string& into, bool& open) {
    char buffer[4096];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) into.append(buffer, static_cast<size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN)) open = false;
}

}  // namespace

ChildResult runChild(const std::string& program, const ChildOptions& options) {
    int outPipe[2], errPipe[2], inPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0 || pipe(inPipe) != 0) return {};

    // Inherited variables named in env or unsetEnv are dropped, then the env entries are added, so
    // an overridden variable never appears twice.
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        std::string name = entry.substr(0, entry.find('='));
        bool drop = options.env.count(name) != 0;
        for (const auto& u : options.unsetEnv) drop = drop || u == name;
        if (!drop) envStrings.push_back(entry);
    }
    for (const auto& [name, value] : options.env) envStrings.push_back(name + "=" + value);

    std::vector<std::string> argStrings;
    // argv[0] is the program path unless argv0 is given.
    argStrings.push_back(options.argv0.empty() ? program : options.argv0);
    for (const auto& a : options.args) argStrings.push_back(a);

    std::vector<char*> argv, envp;
    for (auto& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
        // Exit status 126 means the working directory could not be entered; 127 means execve
        // failed.
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // The parent closes the child's ends so that a read returns end of file once the child and its
    // descendants close theirs.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    // The whole input is written before reading starts, and closing the write end then gives the
    // child end of file on standard input.
    if (!options.input.empty()) {
        ssize_t ignored = write(inPipe[1], options.input.data(), options.input.size());
        (void)ignored;
    }
    close(inPipe[1]);

    ChildResult result;
    bool outOpen = true, errOpen = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    while (outOpen || errOpen) {
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        // The 100 ms poll limit lets the deadline be checked even while the child prints nothing.
        int ready = poll(fds, 2, 100);
        if (ready > 0) {
            if (outOpen && (fds[0].revents & (POLLIN | POLLHUP))) readAvailable(outPipe[0], result.out, outOpen);
            if (errOpen && (fds[1].revents & (POLLIN | POLLHUP))) readAvailable(errPipe[0], result.err, errOpen);
        }
        // On timeout the child is killed and the loop is left; waitpid below then reaps it, and
        // signal records SIGKILL.
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            break;
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // exitStatus is set only on a normal exit, and signal only when a signal ended the child.
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

// A final newline yields no empty last line, while empty lines inside the text are kept.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wobbet-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    // If mkdtemp fails the folder name stays empty, and the destructor then removes nothing.
    char* made = mkdtemp(buffer.data());
    folder = made ? made : "";
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code form of remove_all reports failures through ignored instead of throwing from
    // the destructor.
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

void copyFileWithMode(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

void writeTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

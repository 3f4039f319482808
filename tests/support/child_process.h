// Runs a program as a child process for black-box tests: arguments, extra
// environment, working folder; gives back its standard output, standard
// error and how it ended.
#pragma once

#include <map>
#include <string>
#include <vector>

struct ChildResult {
    std::string out;
    std::string err;
    int exitStatus = -1;  // exit status, or -1 when ended by a signal
    int signal = 0;       // the signal that ended it, or 0
};

struct ChildOptions {
    std::vector<std::string> args;              // argv[1..]
    std::string argv0;                          // argv[0]; the program path when empty
    std::map<std::string, std::string> env;     // set (or, with an empty value and unset=true, removed)
    std::vector<std::string> unsetEnv;          // names removed from the environment
    std::string cwd;                            // working folder; inherited when empty
    std::string input;                          // written to standard input, then closed
    int timeoutSeconds = 60;                    // killed after this long
};

ChildResult runChild(const std::string& program, const ChildOptions& options = {});

// The lines of a text, without their line ends.
std::vector<std::string> splitLines(const std::string& text);

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return folder; }
    std::string file(const std::string& name) const { return folder + "/" + name; }

private:
    std::string folder;
};

// Copies a file and keeps its mode bits.
void copyFileWithMode(const std::string& from, const std::string& to);
void writeTextFile(const std::string& path, const std::string& text);
std::string readTextFile(const std::string& path);

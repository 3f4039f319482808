// A fresh folder for one test, made the current folder while the test runs
// and removed with everything in it afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return root; }

private:
    std::string root;
    std::string previous;
};

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
void writeFile(const std::string& path, const std::string& text);
// The file's bytes; fails the test when it cannot be read.
std::vector<uint8_t> readFile(const std::string& path);
bool fileExists(const std::string& path);
void makeFolder(const std::string& path);

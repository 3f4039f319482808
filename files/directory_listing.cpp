/*
 * Reads the current folder once with opendir and readdir, sorting each entry by a stat-based
 * folder test into folders, which are kept unfiltered, or files, which are kept only when
 * matchWildcard accepts the name. The two lists then fill the array in that order, and the counts
 * are packed into one double. matchWildcard is a greedy scan that backs up to the last '*'
 * whenever a character fails.
 */
#include "files/directory_listing.h"

#include <cstdint>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr size_t MAX_PACKED_FILES = 65535;

char foldLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool matchesOne(char p, char t) {
    if (p == '?') return t != '.';
    return foldLetter(p) == foldLetter(t);
}

// stat follows links and names are taken relative to the working folder, the same folder that was
// opened.
bool isFolder(const char* name) {
    struct stat info{};
    return stat(name, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int matchWildcard(const char* pattern, const char* text) {
    const char* p = pattern;
    const char* t = text;
    // Where the pattern goes on behind the last '*', and the text position
    // that '*' covers up to; null before any '*'.
    const char* afterStar = nullptr;
    const char* starText = nullptr;
    // For "a*c" against "abcbc", the '*' first covers "b" and 'c' matches at index 2. The pattern
    // then ends before the text does, so the scan backs up twice until 'c' meets the final "c",
    // and the result is 1.
    while (*t != 0) {
        if (*p == '*') {
            while (*p == '*') ++p;
            if (*p == 0) return 1;
            afterStar = p;
            starText = t;
        } else if (*p != 0 && matchesOne(*p, *t)) {
            ++p;
            ++t;
        } else if (afterStar != nullptr) {
            p = afterStar;
            t = ++starText;
        } else {
            return 0;
        }
    }
    while (*p == '*') ++p;
    return *p == 0 ? 1 : 0;
}

double listDirectory(const RtString& pattern, StrArray& array) {
    std::vector<std::string> folders;
    std::vector<std::string> files;
    if (DIR* dir = opendir(".")) {
        while (dirent* entry = readdir(dir)) {
            if (isFolder(entry->d_name)) {
                folders.push_back(entry->d_name);
            } else if (matchWildcard(pattern.cStr(), entry->d_name)) {
                files.push_back(entry->d_name);
            }
        }
        closedir(dir);
    }
    // The array is sized before any element is written; i runs 0..size-1.
    array.dimension(static_cast<double>(folders.size() + files.size()));
    int32_t i = 0;
    for (const std::string& name : folders) array.element(i++)->assignCString(name.c_str());
    for (const std::string& name : files) array.element(i++)->assignCString(name.c_str());
    return packListingCounts(files.size(), folders.size());
}

double packListingCounts(size_t files, size_t folders) {
    // For example, files 70000 and folders 3 give 65535 + 196608 = 262143.
    size_t packedFiles = files < MAX_PACKED_FILES ? files : MAX_PACKED_FILES;
    return static_cast<double>(packedFiles) + 65536.0 * static_cast<double>(folders);
}

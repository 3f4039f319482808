/*
 * Test helpers that rely on the system. One lists a package's installed files through dpkg, one
 * decodes pictures with a Python PIL script run as a child process, and one reduces a path to its
 * base name. decodeWithPil hands the script an output folder and the files, then reads back, for
 * input n, either an n.fail marker or n.rgba.
 */
#include "tests/graphics2d/picture_oracle.h"

#include "tests/support/child_process.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

// Runs dpkg -L and keeps each listed path that ends with suffix, contains part and is a regular
// file. A failed popen or an unknown package gives an empty list.
std::vector<std::string> installedFiles(const std::string& package, const std::string& part,
                                        const std::string& suffix) {
    std::vector<std::string> found;
    const std::string command = "dpkg -L " + package + " 2>/dev/null";
    FILE* list = popen(command.c_str(), "r");
    if (!list) return found;
    char line[4096];
    while (std::fgets(line, sizeof line, list)) {
        std::string path(line);
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
        const bool endsRight =
            path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
        if (endsRight && path.find(part) != std::string::npos && std::filesystem::is_regular_file(path))
            found.push_back(path);
    }
    pclose(list);
    return found;
}

// Returns an empty vector when the script fails. Otherwise there is one entry per input, in order,
// and inputs with a .fail marker keep their default-constructed entry.
std::vector<OraclePicture> decodeWithPil(const std::vector<std::string>& files) {
    TempFolder out;
    ChildOptions options;
    options.args.push_back(std::string(WOBBET_SOURCE_DIR) + "/tests/graphics2d/pil_decode.py");
    options.args.push_back(out.path());
    options.args.insert(options.args.end(), files.begin(), files.end());
    const ChildResult run = runChild(WOBBET_PYTHON, options);
    if (run.exitStatus != 0) {
        std::fprintf(stderr, "pil_decode.py failed: %s\n", run.err.c_str());
        return {};
    }
    std::vector<OraclePicture> pictures(files.size());
    for (size_t n = 0; n < files.size(); ++n) {
        const std::string base = out.file(std::to_string(n));
        if (std::filesystem::exists(base + ".fail")) continue;
        // Each .rgba file holds a text line of width, height and a keyable flag, followed by the
        // raw RGBA bytes.
        const std::string data = readTextFile(base + ".rgba");
        const size_t lineEnd = data.find('\n');
        std::istringstream head(data.substr(0, lineEnd));
        OraclePicture& p = pictures[n];
        int keyable = 0;
        head >> p.width >> p.height >> keyable;
        p.keyable = keyable != 0;
        p.refused = false;
        p.rgba.assign(data.begin() + static_cast<std::ptrdiff_t>(lineEnd + 1), data.end());
    }
    return pictures;
}

// "a/b/c.png" gives "c.png"; a path with no slash comes back whole.
std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

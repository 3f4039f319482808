// sbxpack: packs files into a packed data archive (".sbx"), lists an
// archive's directory and extracts one entry, reading archives exactly as the
// runtime does.
#include "files/archive_reader.h"
#include "files/atomic_file.h"
#include "files/packer.h"
#include "tools/sbx_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace {

// A bad command line gives 2 and also prints the usage, failed work gives 1, and success gives 0.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

const char USAGE[] =
    "usage:\n"
    "  sbxpack pack [--from-end] ARCHIVE INPUT...\n"
    "      Packs the files into ARCHIVE. A folder given as INPUT adds the\n"
    "      regular files directly in it, in name order. Each entry is named\n"
    "      by its file's last path component (1 to 255 bytes). With\n"
    "      --from-end the directory and data offsets count from the end.\n"
    "  sbxpack list ARCHIVE\n"
    "      Prints unpacked length, stored size and name of every entry.\n"
    "  sbxpack extract ARCHIVE NAME [OUTPUT]\n"
    "      Writes the first entry whose name matches NAME without regard to\n"
    "      case (a folder part of NAME is ignored) to OUTPUT, by default to\n"
    "      the entry's name in the current folder.\n"
    "  sbxpack --help\n";

// Prints the message and then the full usage on standard error, and returns the status so callers
// can return it directly.
int usageError(const char* message) {
    std::fprintf(stderr, "sbxpack: %s\n%s", message, USAGE);
    return EXIT_USAGE;
}

int failure(const std::string& message) {
    std::fprintf(stderr, "sbxpack: %s\n", message.c_str());
    return EXIT_FAILED;
}

// File closes its stream when it leaves scope, on every return path.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Reads in 64 KiB chunks. Once the data passes the packer's block limit, it stops and returns true
// with only part of the file, which is enough for add() to refuse the file by size without reading
// the rest.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    File in(std::fopen(path.c_str(), "rb"));
    if (!in) return false;
    bytes.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > static_cast<size_t>(PACKER_MAX_BLOCK_LENGTH)) return true;  // add() refuses it
    }
    // When fread stops because of a read error rather than end of file, the whole read fails.
    return std::ferror(in.get()) == 0;
}

// Only '/' separates, so "data/x.bmp" gives "x.bmp", while a backslash stays in the name and add()
// then refuses it.
std::string lastComponent(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Input {
    std::string path;
    std::string name;
};

// Two stats name the same file when device and inode match, which also catches the archive reached
// through another path or a link.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Expands the command line's inputs into files; a folder gives the regular
// files directly in it. The archive being written is never one of them.
bool collectInputs(const std::vector<std::string>& args, const std::string& archivePath,
                   std::vector<Input>& inputs) {
    struct stat archiveInfo{};
    // The archive may not exist yet; then no input is skipped as being it.
    bool archiveExists = stat(archivePath.c_str(), &archiveInfo) == 0;
    auto addFile = [&](const std::string& path, const struct stat& info) {
        if (archiveExists && sameFile(info, archiveInfo)) {
            std::fprintf(stderr, "sbxpack: warning: skipping the archive itself: %s\n", path.c_str());
            return;
        }
        inputs.push_back(Input{path, lastComponent(path)});
    };
    for (const std::string& arg : args) {
        struct stat info{};
        // Any failure here has already printed its message, so packCommand only returns
        // EXIT_FAILED.
        if (stat(arg.c_str(), &info) != 0) {
            failure("cannot read input: " + arg);
            return false;
        }
        if (S_ISREG(info.st_mode)) {
            addFile(arg, info);
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            failure("not a file or folder: " + arg);
            return false;
        }
        DIR* dir = opendir(arg.c_str());
        if (dir == nullptr) {
            failure("cannot read folder: " + arg);
            return false;
        }
        std::vector<std::string> names;
        // readdir gives no set order, so the names are sorted by byte value below to give a fixed
        // entry order.
        while (dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                names.push_back(entry->d_name);
            }
        }
        closedir(dir);
        std::sort(names.begin(), names.end());
        // This avoids a doubled slash when the folder was given with a trailing one.
        std::string folder = arg.back() == '/' ? arg : arg + "/";
        for (const std::string& name : names) {
            std::string path = folder + name;
            struct stat entryInfo{};
            // stat follows links, so a link to a regular file is packed; subfolders and other
            // entries only get a warning and are not entered.
            if (stat(path.c_str(), &entryInfo) == 0 && S_ISREG(entryInfo.st_mode)) {
                addFile(path, entryInfo);
            } else {
                std::fprintf(stderr, "sbxpack: warning: skipping, not a regular file: %s\n", path.c_str());
            }
        }
    }
    return true;
}

// Lookups match names without regard to case and take the first record, so
// a later entry whose name differs only in case can never be found.
void warnAboutCaseTwins(const std::vector<Input>& inputs) {
    // Keyed by the name with only A to Z lowered; the value is the first spelling seen, which is
    // the one reported as found.
    std::map<std::string, std::string> firstByFolded;
    for (const Input& input : inputs) {
        std::string folded = input.name;
        for (char& c : folded) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        auto found = firstByFolded.find(folded);
        if (found == firstByFolded.end()) {
            firstByFolded.emplace(folded, input.name);
        } else {
            // This is only a warning: both entries are still packed.
            std::fprintf(stderr, "sbxpack: warning: entry names equal but for case: %s and %s (lookups find %s)\n",
                         found->second.c_str(), input.name.c_str(), found->second.c_str());
        }
    }
}

int packCommand(const std::vector<std::string>& args) {
    bool fromEnd = false;
    size_t at = 0;
    // --from-end is recognised only directly after pack, before the archive path.
    if (at < args.size() && args[at] == "--from-end") {
        fromEnd = true;
        ++at;
    }
    if (args.size() < at + 2) return usageError("pack needs an archive and at least one input");
    const std::string archivePath = args[at];
    std::vector<Input> inputs;
    if (!collectInputs(std::vector<std::string>(args.begin() + static_cast<long>(at) + 1, args.end()), archivePath,
                       inputs)) {
        return EXIT_FAILED;
    }
    // A folder with no regular files, or inputs that were all the archive itself, leaves nothing
    // to pack.
    if (inputs.empty()) return failure("no files to pack");
    warnAboutCaseTwins(inputs);

    SbxWriter writer;
    std::string error;
    // Files are read and packed one at a time; the first failure returns before build, so the
    // archive on disk is not touched.
    for (const Input& input : inputs) {
        std::vector<uint8_t> bytes;
        if (!readWholeFile(input.path, bytes)) return failure("cannot read input: " + input.path);
        if (!writer.add(input.name, bytes, error)) return failure(error);
    }
    std::vector<uint8_t> archive;
    if (!writer.build(fromEnd, archive, error)) return failure(error);
    if (!writeWholeFileAtomically(archivePath.c_str(), archive.data(), archive.size())) {
        return failure("cannot write archive: " + archivePath);
    }
    return EXIT_OK;
}

// Reads the archive's footer; prints why when that fails.
bool footerFound(ArchiveReader& reader, const std::string& path) {
    // Unreadable, and any value the cases do not name, reach the general message below.
    switch (reader.readFooter()) {
    case ArchiveFooter::Found:
        return true;
    case ArchiveFooter::NotAnArchive:
        failure("not an archive (no \"sbX\" footer): " + path);
        return false;
    case ArchiveFooter::Unreadable:
        break;
    }
    failure("cannot read the archive's footer: " + path);
    return false;
}

int listCommand(const std::vector<std::string>& args) {
    if (args.size() != 1) return usageError("list needs exactly one archive");
    File file(std::fopen(args[0].c_str(), "rb"));
    if (!file) return failure("cannot open archive: " + args[0]);
    ArchiveReader reader(file.get());
    if (!footerFound(reader, args[0])) return EXIT_FAILED;
    std::vector<ArchiveRecord> records;
    ArchiveRecord record;
    while (reader.nextRecord(record)) records.push_back(record);
    int status = EXIT_OK;
    std::printf("%10s %10s  %s\n", "unpacked", "stored", "name");
    for (const ArchiveRecord& r : records) {
        int32_t length = -1;
        // An entry whose stored length cannot be read or does not fit its stored size is listed as
        // damaged and makes the status 1, while the other entries still print.
        if (!reader.readStoredLength(r, length) || !storedLengthBelievable(length, r.storedSize)) {
            std::printf("%10s %10d  %s\n", "damaged", r.storedSize, r.name);
            status = EXIT_FAILED;
        } else {
            std::printf("%10d %10d  %s\n", length, r.storedSize, r.name);
        }
    }
    return status;
}

int extractCommand(const std::vector<std::string>& args) {
    if (args.size() != 2 && args.size() != 3) return usageError("extract needs an archive, a name and maybe an output");
    File file(std::fopen(args[0].c_str(), "rb"));
    if (!file) return failure("cannot open archive: " + args[0]);
    ArchiveReader reader(file.get());
    if (!footerFound(reader, args[0])) return EXIT_FAILED;
    // Drops any folder part of the requested name; an empty remainder matches nothing and is
    // reported as no such entry.
    const char* wanted = archiveEntryComponent(args[1].c_str());
    ArchiveRecord record;
    if (wanted[0] == 0 || !reader.findRecord(wanted, record)) return failure("no entry named " + args[1]);
    std::vector<uint8_t> block;
    // The stored block is read whole and then unpacked, and a failure in either step calls the
    // entry damaged.
    if (!reader.readBlock(record, block)) return failure(std::string("damaged entry: ") + record.name);
    std::unique_ptr<Packer> packer(new Packer);
    if (!unpackStoredBlock(block, *packer)) return failure(std::string("damaged entry: ") + record.name);
    // Without OUTPUT, the file takes the entry's stored spelling in the current folder, not the
    // spelling given on the command line.
    const std::string output = args.size() == 3 ? args[2] : std::string(record.name);
    if (!writeWholeFileAtomically(output.c_str(), packer->output.get(),
                                  static_cast<size_t>(packer->outputLength))) {
        return failure("cannot write file: " + output);
    }
    return EXIT_OK;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usageError("no command given");
    const std::string command = argv[1];
    // Everything after the command word goes to that command's handler.
    std::vector<std::string> args(argv + 2, argv + argc);
    // Help is recognised only as the command word, not after another command.
    if (command == "--help" || command == "-h") {
        std::fputs(USAGE, stdout);
        return EXIT_OK;
    }
    if (command == "pack") return packCommand(args);
    if (command == "list") return listCommand(args);
    if (command == "extract") return extractCommand(args);
    return usageError(("unknown command: " + command).c_str());
}

#include "files/archive.h"

#include "files/fopen_case.h"

#include <cstdio>
#include <cstring>

ArchiveSlot* primaryArchive = nullptr;
ArchiveSlot* secondaryArchive = nullptr;

void ArchiveSlot::reset() {
    enabled = 1;
    if (temporaryPath[0] != 0) std::remove(temporaryPath);
    archivePath[0] = 0;
    temporaryPath[0] = 0;
}

ArchiveSlot* createArchiveSlot() {
    ArchiveSlot* slot = new ArchiveSlot;
    slot->enabled = 1;
    slot->archivePath[0] = 0;
    slot->temporaryPath[0] = 0;
    return slot;
}

void releaseArchiveSlot(ArchiveSlot*& slot) {
    if (slot == nullptr) return;
    slot->reset();
    delete slot;
    slot = nullptr;
}

namespace {

void nameSlot(ArchiveSlot* slot, const RtString& name) {
    if (slot == nullptr) return;
    slot->reset();
    // A path that does not fit stays empty: lookups then report the slot as
    // unnamed instead of opening a cut-off path.
    const char* text = name.cStr();
    size_t length = std::strlen(text);
    if (length >= static_cast<size_t>(ARCHIVE_PATH_SIZE)) return;
    std::memcpy(slot->archivePath, text, length + 1);
}

// Every lookup in an archive that cannot be opened reports only the entry's
// name: one line names the archive itself, when it is named.
void reportMissingArchive(const ArchiveSlot* slot) {
    if (slot == nullptr || slot->archivePath[0] == 0) return;
    FILE* archive = fopen_case(slot->archivePath, "rb");
    if (archive != nullptr) {
        std::fclose(archive);
        return;
    }
    std::printf("can't open archive: %s\n", slot->archivePath);
}

}  // namespace

void setArchiveNames(const RtString& primaryName, const RtString& secondaryName) {
    nameSlot(primaryArchive, primaryName);
    reportMissingArchive(primaryArchive);
    nameSlot(secondaryArchive, secondaryName);
}

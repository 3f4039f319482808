#include "engine3d/object_loading.h"

#include "files/archive.h"
#include "files/fopen_case.h"
#include "graphics2d/colour.h"
#include "graphics2d/graphics_context.h"
#include "graphics2d/image_rgba.h"
#include "graphics2d/surface.h"
#include "values/number_text.h"
#include "values/saturate.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unordered_map>

namespace {

const char SCENE_MAGIC[4] = {';', 'V', 'X', 'W'};

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// True when some component of the value, between separators, is "..".
bool climbsOut(const char* value) {
    const char* start = value;
    for (const char* p = value;; ++p) {
        if (*p == 0 || isSeparator(*p)) {
            if (p - start == 2 && start[0] == '.' && start[1] == '.') return true;
            if (*p == 0) return false;
            start = p + 1;
        }
    }
}

// False when the path names something that exists and is not a regular
// file. Opening a pipe for reading blocks and a device may never end, so
// neither is handed to the resolver, which opens what it finds. The
// resolver also takes a name that differs only in case, so that one is
// looked at too.
bool regularOrMissing(const char* path) {
    struct stat info;
    if (::stat(path, &info) == 0) return S_ISREG(info.st_mode);
    const std::string folded = caseResolvedPath(path, "rb");
    if (folded.empty() || ::stat(folded.c_str(), &info) != 0) return true;
    return S_ISREG(info.st_mode);
}

void skipEntry(const char* why, const char* value) { std::printf("scene entry skipped: %s: %s\n", why, value); }

// One section's values by key, as the store's own lookup finds them (the
// first section of the name, the first entry of the key, both without regard
// to case) but without scanning the section for each of a part's four keys.
class SectionIndex {
public:
    SectionIndex(const IniStore& store, const char* section) {
        for (int32_t i = 0; i < store.sections.count; ++i) {
            const IniSection& s = store.sections.data[i];
            if (strcasecmp(s.name.cStr(), section) != 0) continue;
            for (int32_t e = 0; e < s.entries.count; ++e)
                values.emplace(folded(s.entries.data[e].key.cStr()), &s.entries.data[e].value.get());
            return;
        }
    }
    // Null for a missing key.
    const RtString* find(const std::string& key) const {
        auto found = values.find(folded(key.c_str()));
        return found != values.end() ? found->second : nullptr;
    }
    // The number rule of sceneNumber.
    int32_t number(const std::string& key) const {
        const RtString* value = find(key);
        return doubleToInt32(textToNumber(value != nullptr ? value->cStr() : "NO_DATA"));
    }

private:
    static std::string folded(const char* text) {
        std::string out(text);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    }
    std::unordered_map<std::string, const RtString*> values;
};

// The path of the entry under the key, resolved through the archive into
// out; false when the key is missing, the entry is skipped or nothing was
// found. Nothing is looked up for a missing key.
bool resolveEntry(const SectionIndex& section, const std::string& key, const std::string& folder,
                  char out[SCENE_PATH_CAPACITY]) {
    const RtString* value = section.find(key);
    if (value == nullptr) return false;
    if (!scenePartPath(folder, value->cStr(), out)) return false;
    return resolveArchiveFile(primaryArchive, out, out) == 1;
}

// A scene texture: the picture with its key pixels turned black, made into
// a renderer texture; 0 when the picture did not load.
int32_t loadSceneTexture(const char* path, int32_t colourKey) {
    ImageRgba image;
    if (!image.loadPicture(path, colourKey)) return 0;
    Surface surface;
    surface.fromRgba(image, 0);
    // The texture belongs to the slot from here on; the surface only
    // carried the picture.
    return static_cast<int32_t>(surface.makeTexture());
}

// Texture numbers in the file count from 1, and 0 also means the first.
int32_t textureIndex(int32_t number) { return number > 0 ? number - 1 : number; }

}  // namespace

std::string sceneFolder(const char* name) {
    size_t end = 0;
    for (size_t i = 0; name[i] != 0; ++i)
        if (isSeparator(name[i])) end = i + 1;
    return std::string(name, end);
}

bool scenePartPath(const std::string& folder, const char* value, char out[SCENE_PATH_CAPACITY]) {
    out[0] = 0;
    if (isSeparator(value[0])) {
        skipEntry("absolute path", value);
        return false;
    }
    if (climbsOut(value)) {
        skipEntry("path outside the scene's folder", value);
        return false;
    }
    const size_t length = folder.size() + std::strlen(value);
    if (length >= size_t(SCENE_PATH_CAPACITY)) {
        skipEntry("path longer than 1023 characters", value);
        return false;
    }
    std::memcpy(out, folder.data(), folder.size());
    std::memcpy(out + folder.size(), value, length - folder.size() + 1);
    if (!regularOrMissing(out)) {
        skipEntry("not a regular file", out);
        out[0] = 0;
        return false;
    }
    return true;
}

const char* lookupIniValue(const IniStore& s, const char* section, const char* key) {
    const RtString* value = s.findValue(section, key);
    return value != nullptr ? value->cStr() : "NO_DATA";
}

int32_t sceneNumber(const IniStore& s, const char* section, const char* key) {
    return doubleToInt32(textToNumber(lookupIniValue(s, section, key)));
}

int32_t sceneCount(const IniStore& s, const char* section) {
    const int32_t count = sceneNumber(s, section, "count");
    if (count < 0) return 0;
    if (count > SCENE_MAX_ENTRIES) {
        std::printf("scene [%s] count %s cut to %d\n", section, lookupIniValue(s, section, "count"),
                    SCENE_MAX_ENTRIES);
        return SCENE_MAX_ENTRIES;
    }
    return count;
}

int loadSceneFile(const char* path, ObjectSlot& slot, int32_t colourKey, const char* folderOf) {
    struct stat info;
    if (::stat(path, &info) == 0 && int64_t(info.st_size) > SCENE_MAX_FILE_BYTES) {
        std::printf("scene file too long: %lld bytes, the most is %lld\n", static_cast<long long>(info.st_size),
                    static_cast<long long>(SCENE_MAX_FILE_BYTES));
        return 0;
    }
    slot.exists = 1;
    slot.isScene = 1;
    // Read whole before any lookup below: path may be the archive's
    // temporary file, which the next lookup deletes.
    IniStore store;
    store.loadFile(path);
    const std::string folder = sceneFolder(folderOf != nullptr ? folderOf : path);
    char resolved[SCENE_PATH_CAPACITY];

    const int32_t textures = sceneCount(store, "textures");
    const SectionIndex textureEntries(store, "textures");
    slot.textureIds.reserve(textures);
    slot.textureIds.count = textures;
    for (int32_t k = 0; k < textures; ++k) slot.textureIds.data[k] = 0;
    for (int32_t k = 1; k <= textures; ++k)
        if (resolveEntry(textureEntries, std::to_string(k), folder, resolved))
            slot.textureIds.data[k - 1] = loadSceneTexture(resolved, colourKey);

    const int32_t parts = sceneCount(store, "objects");
    const SectionIndex partEntries(store, "objects");
    Vantrel3D::resizeObjectMeshes(slot.meshes, parts);
    slot.meshes.count = parts;
    for (int32_t k = 1; k <= parts; ++k) {
        MeshObjectX& mesh = slot.meshes.data[k - 1];
        const std::string key = std::to_string(k);
        // A part that does not load stays an empty mesh, which draws nothing.
        if (resolveEntry(partEntries, key, folder, resolved)) mesh.load(resolved, false);
        mesh.ta = textureIndex(partEntries.number(key + "ta"));
        mesh.tb = textureIndex(partEntries.number(key + "tb"));
        mesh.compile();
        mesh.computeBounds();
    }
    // The store was never named, so there is nothing to save back.
    return 1;
}

int Vantrel3D::loadObject(const char* path, int32_t n, const char* givenName) {
    ObjectSlot* s = slot(n);
    if (s == nullptr) return 0;
    clearSlot(n);

    char head[sizeof SCENE_MAGIC];
    size_t got = 0;
    if (FILE* file = fopen_case(path, "rb")) {
        got = std::fread(head, 1, sizeof head, file);
        std::fclose(file);
    }
    if (got == sizeof head && std::memcmp(head, SCENE_MAGIC, sizeof head) == 0) {
        const int32_t key = context != nullptr ? context->spriteColourKey : DEFAULT_COLOUR_KEY;
        return loadSceneFile(path, *s, key, givenName);
    }

    resizeObjectMeshes(s->meshes, 1);
    s->meshes.count = 1;
    MeshObjectX& mesh = s->meshes.data[0];
    if (mesh.load(path, false) == 1 && mesh.frames.count >= 1 && mesh.frames.data[0].packed.count > 0) {
        s->isScene = 0;
        s->exists = 1;
        mesh.compile();
        mesh.computeBounds();
        return 1;
    }
    // Frames beyond an empty frame 0 go too: the slot is left empty.
    mesh.clear(true);
    return 0;
}

int Vantrel3D::saveObject(const char* path, int32_t n) {
    const ObjectSlot* s = slot(n);
    if (s == nullptr) return 0;
    if (s->exists == 0 || s->meshes.count == 0 || s->meshes.data[0].frames.count == 0) {
        std::printf("can't save object %d: it holds no mesh\n", int(n));
        return 0;
    }
    return s->meshes.data[0].save(path);
}

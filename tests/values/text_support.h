// Helpers the text tests share: a result slot for commands that construct
// their result in caller storage, and the bytes of a value as std::string.
#pragma once

#include "values/rt_string.h"

#include <string>

// Zeroed storage: a command that forgot to construct leaves a null value,
// which reads as an empty text and fails the comparison.
struct ResultSlot {
    RtString value{};
    ResultSlot() = default;
    ResultSlot(const ResultSlot&) = delete;
    ResultSlot& operator=(const ResultSlot&) = delete;
    ~ResultSlot() { value.destroy(); }
};

// Every counted byte, embedded NULs included.
inline std::string bytesOf(const RtString& s) {
    if (s.data == nullptr) return std::string();
    return std::string(s.data, s.length);
}

// A value holding exactly these bytes (embedded NULs allowed).
inline void setBytes(RtString& s, const std::string& bytes) {
    s.assignCString(std::string(bytes.size(), 'x').c_str());
    for (size_t i = 0; i < bytes.size(); ++i) s.setCharAt(static_cast<int32_t>(i), static_cast<unsigned char>(bytes[i]));
}

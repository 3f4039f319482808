// RtString: the language's text value, a byte string with an owned,
// NUL-terminated buffer that grows in 512-byte steps and never shrinks.
//
// The record is three 32-bit words on the console (data, capacity, length) and
// is managed explicitly, as generated code does: construct once, destroy once.
// C++ code inside the runtime uses RtText (below), which does that by RAII.
#pragma once

#include <cstddef>
#include <cstdint>

struct RtString {
    char* data;         // owned buffer, or sharedEmptyBuffer, or null after destroy
    uint32_t capacity;  // bytes allocated for data; 0 on the shared empty buffer
    uint32_t length;    // bytes before the terminating NUL

    // Construction: every form starts from the empty state.
    void constructEmpty();
    void constructCopy(const RtString& source);
    void constructFromCString(const char* text);
    void constructFromInt(int32_t value);
    void constructFromNumber(double value);
    void constructFromFloat(float value);

    void destroy();

    // Assignment keeps the buffer and grows it when needed.
    RtString& assign(const RtString& source);
    RtString& assignCString(const char* text);
    void assignCStringExact(const char* text);
    RtString& assignInt(int32_t value);
    RtString& assignNumber(double value);
    RtString& assignFloat(float value);
    // count bytes of text (which may lie in this value's own buffer) as the
    // whole value, with the copy rule: bytes after a NUL of the source are NUL.
    RtString& assignCounted(const char* text, uint32_t count);

    RtString& append(const RtString& other);
    RtString& appendCString(const char* text);
    RtString& appendCounted(const char* text, uint32_t count);

    void reserve(uint32_t n);
    char* writableBuffer(uint32_t n);
    RtString& recountLength();
    void truncateAt(int32_t i);

    const char* cStr() const;
    int32_t lengthValue() const { return static_cast<int32_t>(length); }
    double lengthAsNumber() const { return static_cast<double>(length); }
    unsigned char charAt(int32_t i) const;
    void setCharAt(int32_t i, unsigned char byte);
    double equals(const RtString& other) const;
    double toNumber() const;

    // In place: trailing bytes 0..31 dropped; every backslash before the first
    // NUL turned into '/'. Both leave an empty value alone.
    void trimTrailingControl();
    void backslashToSlash();

    bool ownsBuffer() const;
};

// The one read-only buffer every empty value points at.
extern char sharedEmptyBuffer[1];

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(RtString) == 12, "RtString is three 32-bit words on the console");
#endif
static_assert(offsetof(RtString, data) == 0, "data is the first field");

// Owning wrapper for runtime code written in C++: constructed empty,
// destroyed when it goes out of scope, deep-copied like the value itself.
class RtText {
public:
    RtText() { value.constructEmpty(); }
    explicit RtText(const char* text) { value.constructFromCString(text); }
    RtText(const RtText& other) { value.constructCopy(other.value); }
    RtText& operator=(const RtText& other) { value.assign(other.value); return *this; }
    ~RtText() { value.destroy(); }

    RtString& get() { return value; }
    const RtString& get() const { return value; }
    const char* cStr() const { return value.cStr(); }
    uint32_t size() const { return value.length; }

private:
    RtString value;
};

/*
 * Implements RtString's storage rules: every value starts on the shared empty buffer, and every
 * write goes through reserve, which gives the value its own heap buffer before anything is stored.
 * The two local helpers setFromBytes and appendBytes carry all assigning and appending; they set
 * length first, then reserve, copy and terminate. A source lying in the value's own buffer is
 * copied aside first, because reserve may free that buffer. Number texts are written straight into
 * a reserved buffer and measured with strlen afterwards.
 */
#include "values/rt_string.h"

#include "values/allocation.h"
#include "values/number_text.h"

#include <cstdio>
#include <cstring>
#include <string>

// Never owned, so destroy never deletes it, and the writing methods reserve a real buffer before
// they store a byte.
char sharedEmptyBuffer[1] = {0};

namespace {

const char emptyText[1] = {0};

// Only an owned buffer can be freed by reserve, so pointers into the shared empty buffer need no
// saving.
bool pointsInto(const RtString& s, const char* p) {
    if (!s.ownsBuffer() || p == nullptr) return false;
    auto base = reinterpret_cast<uintptr_t>(s.data);
    auto at = reinterpret_cast<uintptr_t>(p);
    return at >= base && at < base + s.capacity;
}

// Copies count bytes with the strncpy rule: the copy stops at a NUL of the
// source and the rest of the counted bytes become NUL. The caller stores the
// terminating NUL itself.
void copyCounted(char* to, const char* from, uint32_t count) {
    uint32_t i = 0;
    for (; i < count && from[i] != 0; ++i) to[i] = from[i];
    for (; i < count; ++i) to[i] = 0;
}

// Widening to 64 bits makes an overflow visible: 4294967295 + 1 gives 4294967296, which goes to
// failAllocation instead of wrapping to 0.
uint32_t checkedSum(uint32_t a, uint32_t b) {
    uint64_t sum = uint64_t(a) + b;
    if (sum > UINT32_MAX) failAllocation(sum);
    return static_cast<uint32_t>(sum);
}

// Stores length bytes of text (which may lie inside this value's own buffer)
// as the whole value.
void setFromBytes(RtString& s, const char* text, uint32_t length) {
    // Holds a copy of a source from our own buffer until the copy below is done.
    std::string saved;
    if (pointsInto(s, text)) {
        saved.assign(text, length);
        text = saved.data();
    }
    // Length is set before reserve, which reads only capacity and the buffer, so the order is
    // harmless.
    s.length = length;
    s.reserve(length);
    copyCounted(s.data, text, length);
    s.data[length] = 0;
}

void appendBytes(RtString& s, const char* text, uint32_t count) {
    std::string saved;
    if (pointsInto(s, text)) {
        saved.assign(text, count);
        text = saved.data();
    }
    uint32_t old = s.length;
    s.length = checkedSum(old, count);
    s.reserve(s.length);
    copyCounted(s.data + old, text, count);
    s.data[s.length] = 0;
}

}  // namespace

bool RtString::ownsBuffer() const {
    return data != nullptr && data != sharedEmptyBuffer;
}

void RtString::constructEmpty() {
    data = sharedEmptyBuffer;
    capacity = 0;
    length = 0;
}

void RtString::constructCopy(const RtString& source) {
    constructEmpty();
    // A destroyed source has null data; emptyText stands in so the copy reads a valid byte.
    setFromBytes(*this, source.data ? source.data : emptyText, source.length);
}

void RtString::constructFromCString(const char* text) {
    constructEmpty();
    assignCString(text);
}

void RtString::constructFromInt(int32_t value) {
    constructEmpty();
    assignInt(value);
}

void RtString::constructFromNumber(double value) {
    constructEmpty();
    assignNumber(value);
}

void RtString::constructFromFloat(float value) {
    constructEmpty();
    assignFloat(value);
}

void RtString::destroy() {
    if (ownsBuffer()) delete[] data;
    data = nullptr;
    capacity = 0;
    length = 0;
}

RtString& RtString::assign(const RtString& source) {
    if (&source == this) return *this;
    setFromBytes(*this, source.data ? source.data : emptyText, source.length);
    return *this;
}

RtString& RtString::assignCString(const char* text) {
    setFromBytes(*this, text, static_cast<uint32_t>(std::strlen(text)));
    return *this;
}

// Allocates exactly count + 1 bytes, not a 512-byte step, so capacity ends one above the length.
void RtString::assignCStringExact(const char* text) {
    uint64_t count = std::strlen(text);
    if (count + 1 > UINT32_MAX) failAllocation(count + 1);
    char* buffer = allocateBytes(count + 1);
    std::memcpy(buffer, text, count);
    buffer[count] = 0;
    if (ownsBuffer()) delete[] data;
    data = buffer;
    length = static_cast<uint32_t>(count);
    capacity = length + 1;
}

RtString& RtString::assignInt(int32_t value) {
    // After this, capacity exceeds 64, so the 64-byte snprintf limit fits inside the buffer.
    reserve(64);
    std::snprintf(data, 64, "%d", value);
    length = static_cast<uint32_t>(std::strlen(data));
    return *this;
}

RtString& RtString::assignNumber(double value) {
    reserve(NUMBER_TEXT_CAPACITY);
    length = static_cast<uint32_t>(std::strlen(numberToText(value, data)));
    return *this;
}

RtString& RtString::assignFloat(float value) {
    return assignNumber(static_cast<double>(value));
}

RtString& RtString::assignCounted(const char* text, uint32_t count) {
    setFromBytes(*this, text, count);
    return *this;
}

RtString& RtString::append(const RtString& other) {
    appendBytes(*this, other.data ? other.data : emptyText, other.length);
    return *this;
}

RtString& RtString::appendCString(const char* text) {
    appendBytes(*this, text, static_cast<uint32_t>(std::strlen(text)));
    return *this;
}

RtString& RtString::appendCounted(const char* text, uint32_t count) {
    appendBytes(*this, text, count);
    return *this;
}

void RtString::reserve(uint32_t n) {
    // Capacity must exceed n, which leaves room for the terminating NUL at data[n].
    if (ownsBuffer() && capacity > n) return;
    // Rounds down to a multiple of 512 and adds one step: n = 511 gives 512, n = 512 gives 1024.
    uint64_t newCapacity = (uint64_t(n) & ~uint64_t(511)) + 512;
    if (newCapacity > UINT32_MAX) failAllocation(newCapacity);
    char* buffer = allocateBytes(newCapacity);
    if (ownsBuffer()) {
        // The whole old buffer moves, so bytes behind an embedded NUL survive.
        std::memcpy(buffer, data, capacity);
        delete[] data;
    } else {
        // A fresh buffer starts as an empty text, since nothing is copied into it.
        buffer[0] = 0;
    }
    data = buffer;
    capacity = static_cast<uint32_t>(newCapacity);
}

char* RtString::writableBuffer(uint32_t n) {
    reserve(n);
    return data;
}

RtString& RtString::recountLength() {
    // The shared empty buffer has capacity 0, so its length stays 0.
    if (capacity == 0 || data == nullptr) {
        length = 0;
        return *this;
    }
    const void* nul = std::memchr(data, 0, capacity);
    // With no NUL anywhere, the last byte is overwritten with one, giving a length of capacity -
    // 1.
    length = nul ? static_cast<uint32_t>(static_cast<const char*>(nul) - data) : capacity - 1;
    if (!nul) data[length] = 0;
    return *this;
}

void RtString::truncateAt(int32_t i) {
    // An index at or beyond capacity, or a value without its own buffer, leaves the text
    // unchanged.
    if (!ownsBuffer() || i < 0 || uint32_t(i) >= capacity) return;
    data[i] = 0;
    recountLength();
}

const char* RtString::cStr() const {
    // Never null: empty or destroyed values give emptyText.
    return (length != 0 && data != nullptr) ? data : emptyText;
}

unsigned char RtString::charAt(int32_t i) const {
    if (length == 0 || data == nullptr || i < 0 || uint32_t(i) >= length) return 0;
    return static_cast<unsigned char>(data[i]);
}

void RtString::setCharAt(int32_t i, unsigned char byte) {
    if (!ownsBuffer() || i < 0 || uint32_t(i) >= length) return;
    data[i] = static_cast<char>(byte);
}

double RtString::equals(const RtString& other) const {
    // strcmp stops at the first NUL, so the length test is what separates texts that agree up to
    // an embedded NUL.
    if (length != other.length) return 0.0;
    return std::strcmp(cStr(), other.cStr()) == 0 ? 1.0 : 0.0;
}

double RtString::toNumber() const {
    return textToNumber(cStr());
}

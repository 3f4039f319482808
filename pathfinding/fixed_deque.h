// FixedDeque: a ring buffer of fixed capacity with insertion and removal at
// any logical position; the ends cost nothing, the middle rebuilds the
// contents once in a spare buffer, so no operation ever allocates.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

template <typename T>
class FixedDeque {
public:
    FixedDeque() = default;
    virtual ~FixedDeque() = default;
    FixedDeque(const FixedDeque&) = delete;
    FixedDeque& operator=(const FixedDeque&) = delete;

    // Fresh buffers of capacity elements, the deque empty.
    void allocate(uint32_t capacity) {
        buffer_.reset(capacity ? new T[capacity] : nullptr);
        spare_.reset(capacity ? new T[capacity] : nullptr);
        capacity_ = capacity;
        head_ = 0;
        tail_ = 0;
        empty_ = 1;
    }

    uint32_t size() const {
        if (empty_) return 0;
        if (tail_ > head_) return tail_ - head_;
        if (tail_ < head_) return tail_ + capacity_ - head_;
        return capacity_;
    }
    bool isEmpty() const { return empty_ != 0; }
    bool isFull() const { return size() == capacity_; }

    // Logical position p, 0 being the front; p must be below size().
    T& at(uint32_t p) { return buffer_[physical(p)]; }
    const T& at(uint32_t p) const { return buffer_[physical(p)]; }
    T& front() { return buffer_[head_]; }
    T& back() { return buffer_[tail_ == 0 ? capacity_ - 1 : tail_ - 1]; }

    // value becomes logical position p (0 <= p <= size): 1, or 0 with
    // nothing changed when the deque is full or p is past the back.
    int32_t insertAt(uint32_t p, const T& value) {
        const uint32_t n = size();
        if (n == capacity_ || p > n) return 0;
        if (p == n) {
            buffer_[tail_] = value;
            tail_ = step(tail_);
        } else if (p == 0) {
            head_ = head_ == 0 ? capacity_ - 1 : head_ - 1;
            buffer_[head_] = value;
        } else {
            for (uint32_t i = 0; i < p; ++i) spare_[i] = at(i);
            spare_[p] = value;
            for (uint32_t i = p; i < n; ++i) spare_[i + 1] = at(i);
            rebase(n + 1);
        }
        empty_ = 0;
        return 1;
    }

    // Removes logical position p (p < size): 1, or 0 when there is none.
    int32_t eraseAt(uint32_t p) {
        const uint32_t n = size();
        if (n == 0 || p >= n) return 0;
        if (p == n - 1) {
            tail_ = tail_ == 0 ? capacity_ - 1 : tail_ - 1;
        } else if (p == 0) {
            head_ = step(head_);
        } else {
            for (uint32_t i = 0; i < p; ++i) spare_[i] = at(i);
            for (uint32_t i = p + 1; i < n; ++i) spare_[i - 1] = at(i);
            rebase(n - 1);
        }
        if (head_ == tail_) empty_ = 1;
        return 1;
    }

    uint32_t capacity() const { return capacity_; }
    uint32_t head() const { return head_; }
    uint32_t tail() const { return tail_; }

private:
    uint32_t physical(uint32_t p) const {
        const uint64_t index = uint64_t{head_} + p;
        return static_cast<uint32_t>(index % capacity_);
    }
    uint32_t step(uint32_t index) const { return index + 1 == capacity_ ? 0 : index + 1; }

    // The spare buffer holds the new contents from index 0: it becomes the
    // buffer.
    void rebase(uint32_t newSize) {
        std::swap(buffer_, spare_);
        head_ = 0;
        tail_ = newSize % capacity_;
    }

    std::unique_ptr<T[]> buffer_;
    std::unique_ptr<T[]> spare_;
    uint32_t capacity_ = 0;
    uint32_t head_ = 0;
    uint32_t tail_ = 0;
    uint8_t empty_ = 1;
};

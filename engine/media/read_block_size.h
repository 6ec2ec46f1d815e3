#pragma once

#include <algorithm>
#include <cstdint>

// How much one read of a download asks for. A read returns only once all it asked for has
// arrived (or the body ended), so a large block over a slow link keeps the progress report,
// and with it the user's cancel, waiting; small reads over a fast link cost more than the data
// they carry. The block doubles while reads come back quickly and halves when one is slow,
// within kMinimum and kMaximum.
class ReadBlockSize {
  public:
    static constexpr std::uint32_t kMinimum = 4 * 1024;
    static constexpr std::uint32_t kMaximum = 1024 * 1024;
    static constexpr std::uint64_t kQuickMilliseconds = 20;
    static constexpr std::uint64_t kSlowMilliseconds = 250;

    // The size of the next read: the current block, or what is already there when that is
    // more, at most kMaximum.
    std::uint32_t Next(std::uint32_t available) const {
        return std::min(kMaximum, std::max(size_, available));
    }

    // After a read of `asked` bytes that took `milliseconds`.
    void After(std::uint32_t asked, std::uint64_t milliseconds) {
        if (milliseconds < kQuickMilliseconds) {
            size_ = std::min(kMaximum, std::max(size_, asked) * 2);
        } else if (milliseconds > kSlowMilliseconds) {
            size_ = std::max(kMinimum, size_ / 2);
        }
    }

  private:
    std::uint32_t size_ = kMinimum;
};

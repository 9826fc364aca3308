#pragma once
// The application's copy of two device registers: the range word and the logic word. Cleared
// whenever a device attaches; the start commands read it and the acquisition threads update it.

#include <atomic>
#include <cstdint>

namespace harvik::device {

class DeviceStateCache {
public:
    static constexpr std::uint32_t kInitialRangeWord = 0;
    static constexpr std::uint16_t kInitialLogicWord = 0xC000;

    std::uint32_t rangeWord() const { return rangeWord_.load(std::memory_order_acquire); }
    std::uint16_t logicWord() const { return logicWord_.load(std::memory_order_acquire); }
    void setRangeWord(std::uint32_t word) { rangeWord_.store(word, std::memory_order_release); }
    void setLogicWord(std::uint16_t word) { logicWord_.store(word, std::memory_order_release); }

    void clear() {
        setRangeWord(kInitialRangeWord);
        setLogicWord(kInitialLogicWord);
    }

private:
    std::atomic<std::uint32_t> rangeWord_{kInitialRangeWord};
    std::atomic<std::uint16_t> logicWord_{kInitialLogicWord};
};

} // namespace harvik::device

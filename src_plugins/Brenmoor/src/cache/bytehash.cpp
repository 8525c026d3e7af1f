/*
 * Cuts the input into 4 MiB slices, hashes each by itself and folds the slice hashes together in
 * slice order, starting from the length. Threads write separate elements of one vector, so no lock
 * is needed.
 */
#include "bytehash.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// The slice size is part of the result: another size gives long inputs another hash, and stamps
// saved earlier stop matching.
constexpr size_t kSlice = size_t(4) << 20;

// Four lanes, so the multiplications do not wait on each other.
uint64_t HashSlice(const char *data, size_t length)
{
    uint64_t lanes[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
    size_t at = 0;
    for (; at + 32 <= length; at += 32) {
        for (int i = 0; i < 4; ++i) {
            uint64_t word;
            std::memcpy(&word, data + at + 8 * i, 8);
            lanes[i] = (lanes[i] ^ word) * 0x100000001B3ull;
            lanes[i] ^= lanes[i] >> 31;
        }
    }
    uint64_t hash = lanes[0] ^ (lanes[1] * 3) ^ (lanes[2] * 5) ^ (lanes[3] * 7);
    for (; at < length; ++at)
        hash = (hash ^ static_cast<unsigned char>(data[at])) * 0x100000001B3ull;
    return hash;
}

} // namespace

uint64_t HashBytes(const char *data, size_t length, int threads)
{
    const size_t slices = (length + kSlice - 1) / kSlice;
    // Both the number of threads and the stride between one thread's slices: 10 MiB makes 3
    // slices, so 4 requested threads become 3. Empty input keeps a step of 1.
    const size_t step = std::min<size_t>(size_t(std::clamp(threads, 1, 16)), std::max<size_t>(slices, 1));
    std::vector<uint64_t> hashes(slices);
    const auto work = [&](size_t first) {
        for (size_t i = first; i < slices; i += step)
            hashes[i] = HashSlice(data + i * kSlice, std::min(kSlice, length - i * kSlice));
    };
    std::vector<std::thread> running;
    for (size_t t = 1; t < step; ++t)
        running.emplace_back(work, t);
    work(0);
    for (std::thread &thread : running)
        thread.join();
    uint64_t hash = 0xCBF29CE484222325ull ^ length;
    for (uint64_t slice : hashes) {
        hash = (hash ^ slice) * 0x100000001B3ull;
        hash ^= hash >> 29;
    }
    return hash;
}

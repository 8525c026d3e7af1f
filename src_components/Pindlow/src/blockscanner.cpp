// The one-pass scan of a text block. A quick vector test passes over the
// lines that cannot hold the text nor the block's end; a line that may is
// read into three bit masks (NUL, first byte, last byte), and each place
// where the last byte follows the first at the text's distance is compared
// in full. Lines are read aligned,
// so a read never leaves the memory page of the block bytes it serves, even
// in the line that holds the block's start or its end; bits of bytes outside
// the block are dropped before they are used.
#include "blockscanner.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

constexpr size_t kLine = 64;

unsigned char LowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

unsigned char FoldOf(unsigned char lowered)
{
    return (lowered >= 'a' && lowered <= 'z') ? 0x20 : 0;
}

int LowestBit(uint64_t bits)
{
    return __builtin_ctzll(bits);
}

} // namespace

BlockScanner::BlockScanner(std::string_view text, Reader reader)
    : m_text(text)
{
    std::transform(m_text.begin(), m_text.end(), m_text.begin(),
                   [](char c) { return char(LowerAscii(static_cast<unsigned char>(c))); });
    m_first = static_cast<unsigned char>(m_text.front());
    m_last = static_cast<unsigned char>(m_text.back());
    m_foldFirst = FoldOf(m_first);
    m_foldLast = FoldOf(m_last);
    m_middleAt = m_text.size() / 2;
    m_middle = static_cast<unsigned char>(m_text[m_middleAt]);
    m_foldMiddle = FoldOf(m_middle);
    ChooseReader(reader);
}

// A record ends at a NUL; the block ends at a NUL that follows a NUL (or
// stands first), the empty record. `from` is a record's first byte, so the
// byte before it counts as a NUL.
const char *BlockScanner::NextRecord(const char *from) const
{
    const char *firstLine = reinterpret_cast<const char *>(reinterpret_cast<uintptr_t>(from) & ~uintptr_t(kLine - 1));
    const int offset = int(from - firstLine);
    const auto read = [&](const char *line) {
        Masks m = m_scan(*this, line);
        if (line == firstLine) {
            const uint64_t inside = ~uint64_t(0) << offset;
            m.zero &= inside;
            m.first &= inside;
            m.last &= inside;
        }
        return m;
    };
    Masks previous;
    const char *previousLine = nullptr;
    for (const char *line = firstLine;; line += kLine) {
        if (line != firstLine)
            line = m_skip(*this, line);
        uint64_t zeroBefore = uint64_t(1) << offset;
        uint64_t firstBefore = 0;
        if (line != firstLine) {
            if (previousLine != line - kLine)
                previous = read(line - kLine);
            zeroBefore = previous.zero >> 63;
            firstBefore = previous.first;
        }
        const Masks m = read(line);
        const uint64_t blockEnd = m.zero & ((m.zero << 1) | zeroBefore);
        uint64_t candidates = m.last & LastAfterFirst(m, firstBefore);
        if (blockEnd)
            candidates &= (uint64_t(1) << LowestBit(blockEnd)) - 1;
        for (; candidates; candidates &= candidates - 1) {
            const char *at = line + LowestBit(candidates) - (m_text.size() - 1);
            if (at < from || !MatchesAt(at))
                continue;
            const void *nul = memrchr(from, 0, size_t(at - from));
            return nul ? static_cast<const char *>(nul) + 1 : from;
        }
        if (blockEnd)
            return nullptr;
        previous = m;
        previousLine = line;
    }
}

// Bit i: the byte i - distance holds the first byte (from this line or the
// one before). A text longer than a line is found by its last byte alone.
uint64_t BlockScanner::LastAfterFirst(const Masks &line, uint64_t firstBefore) const
{
    const size_t distance = m_text.size() - 1;
    if (distance == 0)
        return line.first;
    if (distance >= kLine)
        return ~uint64_t(0);
    return (line.first << distance) | (firstBefore >> (kLine - distance));
}

// Stops at the first byte that differs, so it never reads past the NUL that
// ends the record (the text holds no NUL).
bool BlockScanner::MatchesAt(const char *at) const
{
    for (size_t i = 0; i < m_text.size(); ++i) {
        if (LowerAscii(static_cast<unsigned char>(at[i])) != static_cast<unsigned char>(m_text[i]))
            return false;
    }
    return true;
}

__attribute__((no_sanitize("address"))) BlockScanner::Masks BlockScanner::ScanBytes(const BlockScanner &self,
                                                                                     const char *line)
{
    Masks m;
    for (size_t i = 0; i < kLine; ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        const uint64_t bit = uint64_t(1) << i;
        m.zero |= c == 0 ? bit : 0;
        m.first |= (c | self.m_foldFirst) == self.m_first ? bit : 0;
        m.last |= (c | self.m_foldLast) == self.m_last ? bit : 0;
    }
    return m;
}

const char *BlockScanner::SkipNone(const BlockScanner &, const char *line)
{
    return line;
}

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Zero in the bytes that equal `want` once `fold` is or-ed in.
__m128i Differs(__m128i bytes, __m128i fold, __m128i want)
{
    return _mm_xor_si128(_mm_or_si128(bytes, fold), want);
}

__attribute__((target("avx2"))) __m256i Differs(__m256i bytes, __m256i fold, __m256i want)
{
    return _mm256_xor_si256(_mm256_or_si256(bytes, fold), want);
}

uint64_t ZeroBits(__m128i bytes)
{
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
}

__attribute__((target("avx2"))) uint64_t ZeroBits(__m256i bytes)
{
    return unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256())));
}

__attribute__((no_sanitize("address"))) __m128i Load16(const char *at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
}

__attribute__((target("avx2"), no_sanitize("address"))) __m256i Load32(const char *at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
}

} // namespace

__attribute__((no_sanitize("address"))) BlockScanner::Masks BlockScanner::ScanSse2(const BlockScanner &self,
                                                                                    const char *line)
{
    const __m128i first = _mm_set1_epi8(char(self.m_first)), foldFirst = _mm_set1_epi8(char(self.m_foldFirst));
    const __m128i last = _mm_set1_epi8(char(self.m_last)), foldLast = _mm_set1_epi8(char(self.m_foldLast));
    Masks m;
    for (size_t i = 0; i < kLine; i += 16) {
        const __m128i bytes = Load16(line + i);
        m.zero |= ZeroBits(bytes) << i;
        m.first |= ZeroBits(Differs(bytes, foldFirst, first)) << i;
        m.last |= ZeroBits(Differs(bytes, foldLast, last)) << i;
    }
    return m;
}

// A byte of `quiet` is zero where it could be the text's last byte (the
// first and middle bytes stand before it at their distances), or where it
// and the byte before it are NUL; the line is passed over when none is. The
// reads before the line stay within the line before it.
__attribute__((no_sanitize("address"))) const char *BlockScanner::SkipSse2(const BlockScanner &self,
                                                                          const char *line)
{
    const size_t distance = self.m_text.size() - 1;
    if (distance >= kLine)
        return line;
    const size_t middleBack = distance - self.m_middleAt;
    const __m128i first = _mm_set1_epi8(char(self.m_first)), foldFirst = _mm_set1_epi8(char(self.m_foldFirst));
    const __m128i middle = _mm_set1_epi8(char(self.m_middle)), foldMiddle = _mm_set1_epi8(char(self.m_foldMiddle));
    const __m128i last = _mm_set1_epi8(char(self.m_last)), foldLast = _mm_set1_epi8(char(self.m_foldLast));
    for (;; line += kLine) {
        __m128i quiet = _mm_set1_epi8(char(0xff));
        for (size_t i = 0; i < kLine; i += 16) {
            const char *end = line + i;
            const __m128i bytes = Load16(end);
            const __m128i triple = _mm_or_si128(_mm_or_si128(Differs(Load16(end - distance), foldFirst, first),
                                                             Differs(Load16(end - middleBack), foldMiddle, middle)),
                                                Differs(bytes, foldLast, last));
            quiet = _mm_min_epu8(quiet, _mm_min_epu8(triple, _mm_or_si128(bytes, Load16(end - 1))));
        }
        if (ZeroBits(quiet))
            return line;
    }
}

__attribute__((target("avx2"), no_sanitize("address"))) BlockScanner::Masks
BlockScanner::ScanAvx2(const BlockScanner &self, const char *line)
{
    const __m256i first = _mm256_set1_epi8(char(self.m_first)), foldFirst = _mm256_set1_epi8(char(self.m_foldFirst));
    const __m256i last = _mm256_set1_epi8(char(self.m_last)), foldLast = _mm256_set1_epi8(char(self.m_foldLast));
    Masks m;
    for (size_t i = 0; i < kLine; i += 32) {
        const __m256i bytes = Load32(line + i);
        m.zero |= ZeroBits(bytes) << i;
        m.first |= ZeroBits(Differs(bytes, foldFirst, first)) << i;
        m.last |= ZeroBits(Differs(bytes, foldLast, last)) << i;
    }
    return m;
}

// As SkipSse2, 32 bytes at a time.
__attribute__((target("avx2"), no_sanitize("address"))) const char *BlockScanner::SkipAvx2(const BlockScanner &self,
                                                                                         const char *line)
{
    const size_t distance = self.m_text.size() - 1;
    if (distance >= kLine)
        return line;
    const size_t middleBack = distance - self.m_middleAt;
    const __m256i first = _mm256_set1_epi8(char(self.m_first)), foldFirst = _mm256_set1_epi8(char(self.m_foldFirst));
    const __m256i middle = _mm256_set1_epi8(char(self.m_middle)),
                  foldMiddle = _mm256_set1_epi8(char(self.m_foldMiddle));
    const __m256i last = _mm256_set1_epi8(char(self.m_last)), foldLast = _mm256_set1_epi8(char(self.m_foldLast));
    const auto quiet = [&](const char *end) __attribute__((target("avx2"), no_sanitize("address"))) {
        const __m256i bytes = Load32(end);
        const __m256i triple = _mm256_or_si256(_mm256_or_si256(Differs(Load32(end - distance), foldFirst, first),
                                                               Differs(Load32(end - middleBack), foldMiddle, middle)),
                                               Differs(bytes, foldLast, last));
        return _mm256_min_epu8(triple, _mm256_or_si256(bytes, Load32(end - 1)));
    };
    for (;; line += kLine) {
        if (ZeroBits(_mm256_min_epu8(quiet(line), quiet(line + 32))))
            return line;
    }
}

#endif

void BlockScanner::ChooseReader(Reader reader)
{
    m_scan = &ScanBytes;
    m_skip = &SkipNone;
#if defined(__x86_64__) || defined(__i386__)
    if (reader == Reader::Fastest && __builtin_cpu_supports("avx2")) {
        m_scan = &ScanAvx2;
        m_skip = &SkipAvx2;
    } else if (reader != Reader::Bytes) {
        m_scan = &ScanSse2;
        m_skip = &SkipSse2;
    }
#else
    (void)reader;
#endif
}

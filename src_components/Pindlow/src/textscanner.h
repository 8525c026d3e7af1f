// Finds whether a typed text occurs in a record, ignoring the case of ASCII
// letters: the quick test that lets the search skip the field work for the
// many records that cannot match (every field match is such an occurrence).
// With SSE2, 16 bytes at a time are tested for the text's first and last
// unit at the right distance, and only those places are compared in full.
#pragma once

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

template <typename Ch>
class TextScanner
{
public:
    // The text is expected lowered (as the search lowers what was typed).
    explicit TextScanner(std::basic_string_view<Ch> text)
        : m_text(text)
    {
    }

    bool Occurs(const Ch *begin, const Ch *end) const
    {
        const size_t length = m_text.size();
        if (length == 0)
            return true;
        if (size_t(end - begin) < length)
            return false;
        const Ch *p = begin;
#if defined(__SSE2__)
        p = ScanBlocks(begin, end);
        if (p != begin)
            return p == nullptr;
#endif
        for (const Ch *last = end - length; p <= last; ++p) {
            if (MatchesAt(p))
                return true;
        }
        return false;
    }

private:
    static Ch Lower(Ch c) { return (c >= Ch('A') && c <= Ch('Z')) ? Ch(c + ('a' - 'A')) : c; }
    static bool IsLetter(Ch c) { return Lower(c) >= Ch('a') && Lower(c) <= Ch('z'); }

    bool MatchesAt(const Ch *at) const
    {
        for (size_t i = 0; i < m_text.size(); ++i) {
            if (Lower(at[i]) != Lower(m_text[i]))
                return false;
        }
        return true;
    }

#if defined(__SSE2__)
    static __m128i Splat(Ch c)
    {
        if constexpr (sizeof(Ch) == 1)
            return _mm_set1_epi8(char(c));
        else
            return _mm_set1_epi16(short(c));
    }

    static __m128i Equal(__m128i a, __m128i b)
    {
        if constexpr (sizeof(Ch) == 1)
            return _mm_cmpeq_epi8(a, b);
        else
            return _mm_cmpeq_epi16(a, b);
    }

    // A letter is compared with bit 0x20 set on both sides, which folds
    // exactly its capital onto it.
    static __m128i Fold(Ch c) { return IsLetter(c) ? Splat(Ch(0x20)) : _mm_setzero_si128(); }

    // Tests 16 bytes per step, the last step ending at the end (it may look
    // at some places again). nullptr when the text was found, end when it
    // was not, and begin when the record is too short for a step.
    const Ch *ScanBlocks(const Ch *begin, const Ch *end) const
    {
        constexpr size_t lanes = 16 / sizeof(Ch);
        const size_t distance = m_text.size() - 1;
        if (size_t(end - begin) < distance + lanes)
            return begin;
        const Ch first = Lower(m_text.front()), last = Lower(m_text.back());
        const __m128i wantFirst = Splat(first), wantLast = Splat(last);
        const __m128i foldFirst = Fold(first), foldLast = Fold(last);
        const Ch *finalStep = end - distance - lanes;
        for (const Ch *p = begin;; p += lanes) {
            if (p > finalStep)
                p = finalStep;
            const __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), foldFirst);
            const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + distance)), foldLast);
            unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(Equal(a, wantFirst), Equal(b, wantLast))));
            while (mask) {
                const unsigned bit = unsigned(__builtin_ctz(mask));
                if (MatchesAt(p + bit / sizeof(Ch)))
                    return nullptr;
                mask &= ~(((1u << sizeof(Ch)) - 1) << bit);
            }
            if (p == finalStep)
                return end;
        }
    }
#endif

    std::basic_string_view<Ch> m_text;
};

// Finds the records of a caller's text block (records each ending in NUL,
// the block ending with an empty record) that contain a typed text, ignoring
// the case of ASCII letters. The block is read once, a 64-byte line at a
// time: lines where the text's first, middle and last byte never stand at
// the right distances and no two NULs follow each other (the block's end)
// are passed over with a few vector instructions; only the others are looked at byte by
// byte. A search for a rare text thus costs one quick pass over the memory
// instead of one walk per record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class BlockScanner
{
public:
    // How the lines are read: the fastest way this processor offers, or
    // one of the others (for tests); an unavailable one reads byte by byte.
    enum class Reader { Fastest, Sse2, Bytes };

    // The text must not be empty nor hold a NUL.
    explicit BlockScanner(std::string_view text, Reader reader = Reader::Fastest);

    // The first record from `from` (the first byte of a record) on that
    // contains the text, or nullptr when the block ends before one.
    const char *NextRecord(const char *from) const;

private:
    struct Masks {
        uint64_t zero = 0;  // NUL bytes
        uint64_t first = 0; // the text's first byte, any case
        uint64_t last = 0;  // the text's last byte, any case
    };
    // The masks of one line, and the first line from `line` on that has
    // something to look at (the line before it must belong to the scan).
    using ScanFunction = Masks (*)(const BlockScanner &, const char *line);
    using SkipFunction = const char *(*)(const BlockScanner &, const char *line);

    static Masks ScanBytes(const BlockScanner &self, const char *line);
    static const char *SkipNone(const BlockScanner &self, const char *line);
#if defined(__x86_64__) || defined(__i386__)
    static Masks ScanSse2(const BlockScanner &self, const char *line);
    static const char *SkipSse2(const BlockScanner &self, const char *line);
    static Masks ScanAvx2(const BlockScanner &self, const char *line);
    static const char *SkipAvx2(const BlockScanner &self, const char *line);
#endif
    void ChooseReader(Reader reader);

    uint64_t LastAfterFirst(const Masks &line, uint64_t firstBefore) const;
    bool MatchesAt(const char *at) const;

    std::string m_text; // lowered
    unsigned char m_first;
    unsigned char m_last;
    unsigned char m_foldFirst; // 0x20 when a letter: folds its capital onto it
    unsigned char m_foldLast;
    size_t m_middleAt; // a third byte the quick test checks, for texts of digits
    unsigned char m_middle;
    unsigned char m_foldMiddle;
    ScanFunction m_scan = nullptr;
    SkipFunction m_skip = nullptr;
};

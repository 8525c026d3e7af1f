// Keystrokes over the quick-lookup block and its text index, without a
// server: the block is generated in memory with the same patients as the
// benchmark's, so an instruction counter can measure one text at a time.
//   build/bench/BrenmoorSearchCount 20000 0571 100
// runs the search for "0571" 100 times over 20,000 patients, as the search
// edit runs it; under valgrind --tool=callgrind, collect
// 'RecordSearch::Search(RecordBlock const&*'.
#include "bufferfunctions.h"

#include "recordsearch.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char *const kNames[][8] = {{"王", "李", "张", "刘", "陈", "杨", "黄", "赵"},
                                 {"伟", "芳", "娜", "敏", "静", "强"},
                                 {"", "华", "明", "丽", "军"}};
const char *const kInitials[][8] = {{"w", "l", "z", "l", "c", "y", "h", "z"}, {"w", "f", "n", "m", "j", "q"}};

std::string Padded(unsigned long long value, int width, int base)
{
    char text[40];
    snprintf(text, sizeof text, base == 16 ? "%0*llX" : "%0*llu", width, value);
    return text;
}

std::string Block(int patients)
{
    std::string block;
    block.reserve(size_t(patients + 1) * (kQuickRecordWidth + 1) + 1);
    for (unsigned long long seq = 1; seq <= unsigned(patients); ++seq) {
        const std::string name = std::string(kNames[0][seq % 8]) + kNames[1][seq / 8 % 6] + kNames[2][seq / 48 % 5];
        const std::string spell =
            std::string(kInitials[0][seq % 8]) + kInitials[1][seq / 8 % 6] + char('a' + seq / 48 % 26);
        const std::string doctor = Padded(seq % 40, 32, 16);
        std::string record = "0|" + Padded(seq, 8, 10) + '|' + spell + '|' + name + "|0571" +
                             Padded(seq * 7919 % 10000000, 7, 10) + "|139" + Padded(seq * 104729 % 100000000, 8, 10) +
                             '|' + doctor + '|' + doctor + '|' + Padded(seq, 32, 16);
        record.resize(std::max(record.size(), size_t(kQuickRecordWidth)), ' ');
        block += record;
        block += '\0';
    }
    block += '\0';
    return block;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        fprintf(stderr, "usage: %s patients text [repeats]\n", argv[0]);
        return 1;
    }
    std::string block = Block(atoi(argv[1]));
    QuickBuffer.records = block.data();
    QuickBuffer.text.Build(QuickBuffer.records);
    RecordSearch search;
    search.SetSearchOrder(QStringLiteral("2|3|4|5|6"));
    const QString typed = QString::fromUtf8(argv[2]).toLower();
    const int repeats = argc > 3 ? atoi(argv[3]) : 1;
    qsizetype found = 0;
    RecordMatches matches;
    for (int i = 0; i < repeats; ++i) {
        search.Search(QuickRecordBlock(), typed, 20, matches);
        found += matches.size();
    }
    printf("%lld matches\n", static_cast<long long>(found / std::max(repeats, 1)));
    QuickBuffer.records = nullptr;
    return 0;
}

// One keystroke of the search edit over 200,000 patient-like records (and a
// text block of 1,000,000, a large clinic group's cache): sealed flag,
// record number, initials, name, phone, mobile, two doctors and a
// space-padded id, as the patient quick lookup hands them over in a text
// block. Typed texts range from one that fills the list at once to ones that
// make the search walk every record.
#include "pindlow.h"
#include "searchlist.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kRecords = 200000;
constexpr int kManyRecords = 1000000;

const char16_t kSurnames[] = u"张王李赵刘陈杨黄周吴徐孙马朱胡郭何高林罗";
const char kSurnameInitials[] = "zwlzlcyhzwxsmzhghgll";
const char16_t kGiven[] = u"伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平";
const char kGivenInitials[] = "wfnmjlqljyyyjjtmcxxp";

struct Records {
    QByteArray block;
    QStringList list;
};

Records MakeRecords(int count, bool withList)
{
    Records r;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> surname(0, 19), given(0, 19), phone(0, 99999999);
    if (withList)
        r.list.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int s = surname(random), g1 = given(random), g2 = given(random);
        const QString name = QString(QChar(kSurnames[s])) + QChar(kGiven[g1]) + QChar(kGiven[g2]);
        const QString spell = QString(QLatin1Char(kSurnameInitials[s])) + QLatin1Char(kGivenInitials[g1]) +
                              QLatin1Char(kGivenInitials[g2]);
        const QString record = QStringLiteral("0|%1|%2|%3|0571%4|139%5|D01|D02|%6      ")
                                   .arg(i, 8, 10, QLatin1Char('0'))
                                   .arg(spell, name)
                                   .arg(phone(random), 8, 10, QLatin1Char('0'))
                                   .arg(phone(random), 8, 10, QLatin1Char('0'))
                                   .arg(i, 32, 16, QLatin1Char('0'));
        if (withList)
            r.list << record;
        r.block += record.toUtf8() + '\0';
    }
    r.block += '\0';
    return r;
}

const Records &PatientRecords()
{
    static const Records records = MakeRecords(kRecords, true);
    return records;
}

const QByteArray &ManyPatientRecords()
{
    static const QByteArray block = MakeRecords(kManyRecords, false).block;
    return block;
}

RecordSearch PatientSearch()
{
    RecordSearch search;
    search.SetSearchOrder(QStringLiteral("3|2|4|5|6"));
    return search;
}

// Typed texts: one initial (the list fills at once), then texts with fewer
// hits than the list holds, so that every record is walked: three initials,
// a full name, a record number, a phone piece, and a text found nowhere.
const char *const kTyped[] = {"z", "zwf", "王伟芳", "00123456", "13912345", "xq9"};
constexpr int kLastTyped = int(std::size(kTyped)) - 1;

void BM_SearchTextBlock(benchmark::State &state)
{
    const Records &records = PatientRecords();
    const RecordSearch search = PatientSearch();
    const QString typed = QString::fromUtf8(kTyped[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(search.Search(records.block.constData(), nullptr, typed, CPindlow::MaxMatches(300)));
    state.SetLabel(kTyped[state.range(0)]);
}
BENCHMARK(BM_SearchTextBlock)->DenseRange(0, kLastTyped)->Unit(benchmark::kMillisecond);

// Rare texts over the big block, so that every keystroke reads all of it: a
// record number, a phone piece, a text found nowhere, a surname no patient
// has (its first byte begins most Chinese characters) and runs of digits
// whose first and last byte are everywhere in the numbers.
const char *const kRareTyped[] = {"00123456", "13912345", "xq9", "欧阳", "9999999", "057199999"};
constexpr int kLastRareTyped = int(std::size(kRareTyped)) - 1;

void BM_SearchMillionRecordBlock(benchmark::State &state)
{
    const QByteArray &block = ManyPatientRecords();
    const RecordSearch search = PatientSearch();
    const QString typed = QString::fromUtf8(kRareTyped[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(search.Search(block.constData(), nullptr, typed, CPindlow::MaxMatches(300)));
    state.SetLabel(kRareTyped[state.range(0)]);
}
BENCHMARK(BM_SearchMillionRecordBlock)->DenseRange(0, kLastRareTyped)->Unit(benchmark::kMillisecond);

void BM_SearchStringList(benchmark::State &state)
{
    const Records &records = PatientRecords();
    const RecordSearch search = PatientSearch();
    const QString typed = QString::fromUtf8(kTyped[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(search.Search(nullptr, &records.list, typed, CPindlow::MaxMatches(300)));
    state.SetLabel(kTyped[state.range(0)]);
}
BENCHMARK(BM_SearchStringList)->DenseRange(0, kLastTyped)->Unit(benchmark::kMillisecond);

// The whole keystroke in the widget: typing, searching the block, placing
// and painting the result list.
void BM_KeystrokeInTheEdit(benchmark::State &state)
{
    const Records &records = PatientRecords();
    QWidget window;
    window.resize(800, 600);
    CPindlow edit(&window);
    edit.setGeometry(10, 10, 120, 22);
    edit.SetSearchOrder(QStringLiteral("3|2|4|5|6"));
    edit.SetWidthString(QStringLiteral("1|70|40|60|90"));
    edit.Assign(records.block.constData());
    window.show();
    const QString typed = QString::fromUtf8(kTyped[state.range(0)]);
    for (auto _ : state) {
        edit.setText(typed.left(typed.size() - 1));
        edit.OnChar(typed.right(1));
        edit.ResultList()->repaint();
    }
    state.SetLabel(kTyped[state.range(0)]);
}
BENCHMARK(BM_KeystrokeInTheEdit)->DenseRange(0, kLastTyped)->Unit(benchmark::kMillisecond);

} // namespace

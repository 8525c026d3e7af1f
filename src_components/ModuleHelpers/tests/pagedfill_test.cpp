// A long list read a page at a time on a worker: every row once and in
// order whatever the pages' ends and the ties on the sort column, the count
// read alone after a full first page, a turn that ends once its time is up
// however dear a row, and a new start or the owner's end mid-fill.
#include "pagedfill.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// A row of the list: its sort key and its id, which breaks ties.
struct KeyedRow {
    int key = 0;
    int id = 0;
    bool operator==(const KeyedRow &other) const { return key == other.key && id == other.id; }
};
using PagedRows = CPagedFill<KeyedRow>;

// What a list sorted by key and id holds: keys 0, 0, 0, 1, 2, 2, ... (ties
// of three at every other key).
QList<KeyedRow> SortedRows(int count, int idBase = 0)
{
    QList<KeyedRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append({(i / 3) * 2 + (i % 3 == 2 ? 1 : 0), idBase + i});
    std::sort(rows.begin(), rows.end(), [](const KeyedRow &a, const KeyedRow &b) {
        return a.key != b.key ? a.key < b.key : a.id < b.id;
    });
    return rows;
}

// The table's rows after *after, at most limit, as a statement by key and id gives them.
PagedRows::Page PageOf(const QList<KeyedRow> &table, const KeyedRow *after, int limit)
{
    PagedRows::Page page;
    page.lent = true;
    for (const KeyedRow &row : table) {
        if (after && (row.key < after->key || (row.key == after->key && row.id <= after->id)))
            continue;
        if (page.rows.size() >= limit)
            break;
        page.rows.append(row);
    }
    return page;
}

// A fill into a list of rows standing in for the grid.
struct FillProbe {
    std::shared_ptr<const QList<KeyedRow>> table;
    QList<KeyedRow> grid;
    QList<qint64> shownAfterTurns;
    qint64 count = -2;
    int counts = 0;   // count reads asked
    int rowCostMs = 0;
    bool lastMore = true;

    PagedRows::Hooks Hooks()
    {
        return {[this](bool countOnly, const KeyedRow *after, int limit) -> PagedRows::Reader {
                    const std::shared_ptr<const QList<KeyedRow>> rows = table;
                    if (countOnly) {
                        ++counts;
                        return [rows] { return PagedRows::Page{true, rows->size(), {}}; };
                    }
                    const std::optional<KeyedRow> from = after ? std::optional<KeyedRow>(*after) : std::nullopt;
                    return [rows, from, limit] { return PageOf(*rows, from ? &*from : nullptr, limit); };
                },
                [this](int rows) {
                    const int first = int(grid.size());
                    grid.resize(first + rows);
                    return first;
                },
                [this](const KeyedRow &row, int at) {
                    if (rowCostMs > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(rowCostMs));
                    grid[at] = row;
                },
                [this](qint64 shown, qint64 total, bool more) {
                    shownAfterTurns << shown;
                    count = total;
                    lastMore = more;
                }};
    }
};

bool RunUntil(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(PagedFill, EveryRowOnceInOrderWhateverThePagesEnds)
{
    struct Case {
        int rows, firstPage, page;
    };
    const Case cases[] = {{0, 2, 3},  {1, 2, 3},  {2, 2, 3}, {3, 2, 3},   // a first page not full, just full, one over
                          {10, 1, 1}, {10, 2, 3}, {10, 3, 2}, {9, 3, 3},  // pages ending inside ties and on their ends
                          {500, 200, 150}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, pages " << c.firstPage << "/" << c.page);
        FillProbe probe;
        probe.table = std::make_shared<const QList<KeyedRow>>(SortedRows(c.rows));
        PagedRows fill(probe.Hooks(), {c.firstPage, c.page, 4, 40});
        fill.Start();
        ASSERT_TRUE(RunUntil([&] { return !fill.Busy(); }));
        EXPECT_EQ(probe.grid, *probe.table);
        EXPECT_EQ(probe.count, c.rows);
        EXPECT_EQ(fill.Count(), c.rows);
        // The count is read alone only when the first page did not hold every row.
        EXPECT_EQ(probe.counts, c.rows >= c.firstPage ? 1 : 0);
    }
}

TEST(PagedFill, ATurnEndsOnceItsTimeIsUpHoweverDearARow)
{
    FillProbe probe;
    probe.table = std::make_shared<const QList<KeyedRow>>(SortedRows(60));
    probe.rowCostMs = 10;
    PagedRows fill(probe.Hooks(), {20, 20, 100, 40});
    fill.Start();
    ASSERT_TRUE(RunUntil([&] { return !fill.Busy(); }));
    EXPECT_EQ(probe.grid, *probe.table);
    // At 10 ms a row a 40 ms turn puts four or five, never the part of 100.
    qint64 before = 0;
    for (qint64 shown : std::as_const(probe.shownAfterTurns)) {
        EXPECT_LE(shown - before, 5);
        before = shown;
    }
}

TEST(PagedFill, ANewStartOrTheOwnersEndMidFillDropsTheOlderRows)
{
    FillProbe probe;
    probe.table = std::make_shared<const QList<KeyedRow>>(SortedRows(400));
    probe.rowCostMs = 1;
    auto fill = std::make_unique<PagedRows>(probe.Hooks(), PagedRows::Sizes{10, 30, 5, 5});
    fill->Start();
    ASSERT_TRUE(RunUntil([&] { return probe.grid.size() >= 10; }));
    ASSERT_TRUE(fill->Busy());
    // A second list while the first's pages still come: only its rows.
    probe.table = std::make_shared<const QList<KeyedRow>>(SortedRows(50, 1000));
    probe.grid.clear();
    fill->Start();
    ASSERT_TRUE(RunUntil([&] { return !fill->Busy(); }));
    EXPECT_EQ(probe.grid, *probe.table);
    EXPECT_EQ(probe.count, 50);

    // The owner goes while a page is being read: nothing is put after.
    std::atomic<bool> reading{false};
    PagedRows::Hooks slow = probe.Hooks();
    slow.read = [&reading](bool, const KeyedRow *, int) -> PagedRows::Reader {
        return [&reading] {
            reading = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return PagedRows::Page{true, -1, SortedRows(5)};
        };
    };
    probe.grid.clear();
    fill = std::make_unique<PagedRows>(slow);
    fill->Start();
    ASSERT_TRUE(RunUntil([&] { return reading.load(); }));
    fill.reset();
    RunUntil([] { return false; }, 200);
    EXPECT_TRUE(probe.grid.isEmpty());
}

} // namespace

// A page that cannot be read (the connection gone) ends the fill with the rows
// it had, told as failed; the next start reads the whole list again.
TEST(PagedFill, AFailedReadEndsTheFillToldAndTheNextStartReadsAgain)
{
    FillProbe probe;
    probe.table = std::make_shared<const QList<KeyedRow>>(SortedRows(20));
    PagedRows::Hooks hooks = probe.Hooks();
    std::atomic<bool> failing{true};
    const auto read = hooks.read;
    hooks.read = [&failing, read](bool countOnly, const KeyedRow *after, int limit) -> PagedRows::Reader {
        if (!after || countOnly || !failing)
            return read(countOnly, after, limit);
        return [] { return PagedRows::Page{false, -1, {}}; };
    };
    PagedRows fill(hooks, {5, 5, 5, 40});
    fill.Start();
    ASSERT_TRUE(RunUntil([&] { return !fill.Busy() && !probe.lastMore; }));
    EXPECT_TRUE(fill.Failed());
    EXPECT_EQ(probe.grid, SortedRows(20).mid(0, 5));
    EXPECT_EQ(PagedRows::CountText(5, 20, false, true), QStringLiteral("5/读取失败，请重新查询"));

    failing = false;
    probe.grid.clear();
    fill.Start();
    EXPECT_FALSE(fill.Failed());
    ASSERT_TRUE(RunUntil([&] { return !fill.Busy() && !probe.lastMore; }));
    EXPECT_EQ(probe.grid, *probe.table);
    EXPECT_FALSE(fill.Failed());
}

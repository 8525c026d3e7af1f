// A long list read page by page on a worker and put into its grid a part at
// a time from the event loop: the first page alone (shown at once), then the
// count alone, then page after page, each after the last row read, so a row
// another desk adds meanwhile neither doubles nor pushes one out. A turn
// writes rows until its time is up, checked after every row: what a row
// costs (a name asked of another module) never holds the window longer than
// one row past the turn. A new Start, a Stop or the owner's end drops what an
// older read still brings. A read that fails (no connection, a statement
// refused) ends the fill with what it had put and is told by Failed(); the
// next Start reads again.
//
//   CPagedFill<Row> m_fill{{read, grow, write, shown}};   // a member, last
//   m_grid->DeleteNonFixedRows();
//   m_fill.Start();
#pragma once

#include "backgroundread.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

template <typename Row>
class CPagedFill {
public:
    struct Page {
        bool lent = false;   // false: no connection or the statement failed, nothing read
        qint64 count = -1;   // what a count read alone gave
        QList<Row> rows;
    };
    using Reader = std::function<Page()>;
    struct Hooks {
        // On the interface thread: the worker's read of the count alone
        // (countOnly), else of at most limit rows after *after (null: the
        // first page). The reader runs on a worker and touches no widget.
        std::function<Reader(bool countOnly, const Row *after, int limit)> read;
        // Adds rows at the grid's end (fewer than none takes them back) and
        // gives the first added row.
        std::function<int(int rows)> grow;
        std::function<void(const Row &row, int gridRow)> write;
        // After each turn: the rows put, the count (-1 until read), whether
        // rows are still to come.
        std::function<void(qint64 shown, qint64 count, bool more)> shown;
    };
    struct Sizes {
        int firstPage = 200;
        int page = 5000;
        int part = 100;   // rows the grid grows by at a time
        int turnMs = 40;
    };

    explicit CPagedFill(Hooks hooks, Sizes sizes = Sizes())
        : m_hooks(std::move(hooks)), m_sizes(sizes)
    {
        // Armed anew after each turn, not repeating: a repeating timer is due
        // again before its turn has run, so it would come before a timer that
        // fell due during the turn, and two turns would hold the window.
        m_turns.setSingleShot(true);
        m_turns.setInterval(0);
        QObject::connect(&m_turns, &QTimer::timeout, [this] { FillTurn(); });
    }
    CPagedFill(const CPagedFill &) = delete;
    CPagedFill &operator=(const CPagedFill &) = delete;

    void SetSizes(const Sizes &sizes) { m_sizes = sizes; }
    // The owner has emptied its grid.
    void Start()
    {
        Stop();
        m_count = -1;
        m_shown = 0;
        m_failed = false;
        m_after.reset();
        ReadNext();
    }
    // What is still to come is dropped.
    void Stop()
    {
        ++m_generation;
        m_queued = false;
        m_rows.clear();
        m_turns.stop();
    }
    bool Busy() const { return m_read.Busy() || !m_rows.isEmpty(); }
    qint64 Count() const { return m_count; }
    bool Failed() const { return m_failed; }
    // The count beside a list: shown/count while rows come, the rows alone once
    // all came, and the rows with the failure once a read failed.
    static QString CountText(qint64 shown, qint64 count, bool more, bool failed)
    {
        if (failed && !more)
            return QStringLiteral("%1/读取失败，请重新查询").arg(shown);
        if (!more)
            return QString::number(shown);
        return QStringLiteral("%1/%2").arg(shown).arg(count < 0 ? QStringLiteral("查询中") : QString::number(count));
    }

private:
    void ReadNext()
    {
        const bool first = !m_after.has_value();
        const bool countOnly = !first && m_count < 0;
        Reader reader = m_hooks.read(countOnly, countOnly || first ? nullptr : &*m_after,
                                     first ? m_sizes.firstPage : m_sizes.page);
        const quint64 generation = m_generation;
        const bool started = m_read.Start([this, reader, generation, first, countOnly]() -> CBackgroundRead::Apply {
            Page page = reader();
            return [this, page = std::move(page), generation, first, countOnly] { Apply(page, generation, first, countOnly); };
        });
        if (!started)
            m_queued = true;   // started when the older read has ended
    }

    void Apply(const Page &page, quint64 generation, bool first, bool counted)
    {
        if (generation != m_generation) {
            // An older list's rows: the one asked since starts now.
            if (m_queued) {
                m_queued = false;
                ReadNext();
            }
            return;
        }
        if (!page.lent) {
            m_failed = true;
            if (m_rows.isEmpty())
                Report();   // else the turns still to come tell it
            return;
        }
        // A count read alone follows a full first page: the pages go on after it.
        const bool more = counted || page.rows.size() >= (first ? m_sizes.firstPage : m_sizes.page);
        if (counted)
            m_count = page.count;
        else if (first && !more)
            m_count = page.rows.size();   // the first page was all
        if (!page.rows.isEmpty())
            m_after = page.rows.last();
        m_rows += page.rows;
        if (more)
            ReadNext();
        if (first)
            FillTurn();   // the first page at once
        else if (!m_rows.isEmpty())
            m_turns.start();
        else
            Report();
    }

    void FillTurn()
    {
        QElapsedTimer turn;
        turn.start();
        qsizetype next = 0;
        const auto timeLeft = [&] { return next == 0 || turn.elapsed() < m_sizes.turnMs; };
        while (next < m_rows.size() && timeLeft()) {
            const int part = int(qMin<qsizetype>(m_sizes.part, m_rows.size() - next));
            const int firstRow = m_hooks.grow(part);
            int written = 0;
            for (; written < part && timeLeft(); ++written, ++next)
                m_hooks.write(m_rows[next], firstRow + written);
            if (written < part)
                m_hooks.grow(written - part);
        }
        m_rows.remove(0, next);
        m_shown += next;
        if (m_rows.isEmpty())
            m_turns.stop();
        else
            m_turns.start();
        Report();
    }

    void Report() { m_hooks.shown(m_shown, m_count, !m_rows.isEmpty() || (!m_failed && m_read.Busy())); }

    Hooks m_hooks;
    Sizes m_sizes;
    QList<Row> m_rows;   // read and not yet in the grid
    qint64 m_shown = 0;
    qint64 m_count = -1;
    bool m_failed = false;   // a read failed: nothing more comes
    std::optional<Row> m_after;   // the last row read
    quint64 m_generation = 0;
    bool m_queued = false;   // asked while an older read was still under way
    QTimer m_turns;
    // Last: a read under way ends before the rest goes.
    CBackgroundRead m_read;
};

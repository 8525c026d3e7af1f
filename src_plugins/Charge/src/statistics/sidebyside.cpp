/*
 * Starts a thread for each read but the first, joins them, and uses one flag per read to find
 * those left over.
 */
#include "sidebyside.h"

#include "recordsetlease.h"

#include <atomic>
#include <thread>

namespace SideBySide {

void Run(PFN_BUS_SEND busSend, IDbRecordset *rs, const std::vector<Read> &reads)
{
    if (reads.empty())
        return;
    std::vector<std::atomic<bool>> done(reads.size());
    std::vector<std::thread> threads;
    threads.reserve(reads.size() - 1);
    for (size_t i = 1; i < reads.size(); ++i)
        threads.emplace_back([&, i] {
            CRecordsetLease lease(busSend);
            if (!lease)
                return;
            reads[i](lease.Get());
            done[i] = true;
        });
    reads[0](rs);
    for (std::thread &thread : threads)
        thread.join();
    // The joins have ended the threads, so the flags are final and rs is free again.
    for (size_t i = 1; i < reads.size(); ++i)
        if (!done[i])
            reads[i](rs);
}

} // namespace SideBySide

/*
 * Asks done at once and then every 20 ms, blocking the calling thread without running its event
 * loop.
 */
#include "serverwait.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

bool AwaitServer(const std::function<bool()> &done)
{
    constexpr qint64 kCeilingMs = 30000;
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > kCeilingMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

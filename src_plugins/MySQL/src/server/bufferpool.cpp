/*
 * Sizes the server's memory pool from the machine's memory or a configured value, and formats it
 * for the script.
 */
#include "bufferpool.h"

#include <algorithm>

#include <unistd.h>

namespace BufferPool {

int Megabytes(int64_t machineBytes, int configuredMb)
{
    // 16 GiB gives 4096; 256 MiB gives 64, which the clamp raises to 128, as it does an unknown
    // size of 0.
    const int64_t wanted = configuredMb > 0 ? configuredMb : std::max<int64_t>(machineBytes, 0) / 4 / (1024 * 1024);
    // Beyond what a 32-bit count of megabytes holds no workstation goes.
    return static_cast<int>(std::clamp<int64_t>(wanted, kServerDefaultMb, INT32_MAX));
}

int64_t MachineBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? static_cast<int64_t>(pages) * pageSize : 0;
}

QString ScriptArgument(int megabytes)
{
    return QString::number(megabytes) + QLatin1Char('M');
}

} // namespace BufferPool

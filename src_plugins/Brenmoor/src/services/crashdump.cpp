// Only async-signal-safe calls after the signal, apart from localtime_r and
// backtrace, which the crash path accepts: the file name is built from a
// folder fixed at installation.
#include "crashdump.h"

#include "bufferfunctions.h"

#include <QFile>

#include <array>
#include <csignal>
#include <cstring>
#include <ctime>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array kSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous[kSignals.size()];
bool g_installed = false;
char g_folder[4096];

void OnFatalSignal(int signal)
{
    WriteCrashDump(signal);
    raise(signal);   // the handler was reset: the default action ends the process
}

void WriteText(int fd, const char *text)
{
    if (write(fd, text, strlen(text)) < 0)
        return;
}

} // namespace

void WriteCrashDump(int signal)
{
    CloseQuickStores();
    char path[sizeof g_folder + 32];
    time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char name[32];
    strftime(name, sizeof name, "/%Y-%m-%d-%H-%M.dmp", &local);
    strcpy(path, g_folder);
    strcat(path, name);
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char line[64];
    snprintf(line, sizeof line, "signal %d\n", signal);
    WriteText(fd, line);
    void *frames[128];
    const int depth = backtrace(frames, 128);
    backtrace_symbols_fd(frames, depth, fd);
    close(fd);
}

void InstallCrashDumpHandler()
{
    const QByteArray folder = QFile::encodeName(QuickFileFolder());
    if (static_cast<size_t>(folder.size()) >= sizeof g_folder)
        return;
    memcpy(g_folder, folder.constData(), folder.size() + 1);
    // backtrace loads libgcc on first use, which must not happen in the handler.
    void *frame = nullptr;
    backtrace(&frame, 1);
    if (g_installed)
        return;
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
    g_installed = true;
}

void RemoveCrashDumpHandler()
{
    if (!g_installed)
        return;
    for (size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    g_installed = false;
}

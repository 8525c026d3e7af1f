/*
 * Gives up root for a check or a command line, so that file permissions count again; a test not
 * run as root keeps its own user.
 */
#include "otheruser.h"

#include <cerrno>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr unsigned kNobody = 65534;

} // namespace

unsigned OtherUserId()
{
    return ::geteuid() == 0 ? kNobody : ::geteuid();
}

QStringList CommandAsOtherUser(const QStringList &command)
{
    if (::geteuid() != 0)
        return command;
    const QString id = QString::number(kNobody);
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                       QStringLiteral("--clear-groups"), QStringLiteral("--")}
           + command;
}

bool RunAsOtherUser(const std::function<bool()> &check)
{
    if (::geteuid() != 0)
        return check();
    // What the check changes in memory stays in the child; its result comes back as the exit
    // status.
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // The user id goes last: without root the groups could no longer be changed. _exit skips
        // the parent's exit handlers and buffered output copied by the fork.
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        ::_exit(dropped && check() ? 0 : 1);
    }
    int status = 0;
    pid_t ended = -1;
    do {
        ended = ::waitpid(child, &status, 0);
    } while (ended < 0 && errno == EINTR);
    return ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

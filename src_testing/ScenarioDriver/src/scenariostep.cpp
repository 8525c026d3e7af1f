// The registry of steps and the Step builder calls.
#include "scenariostep.h"

#include <QHash>

namespace {
// Keeps the step builders by name for StepRegistrar and FindStep, and turns the Step calls into
// moves kept in call order. The table is a function-local static, so it exists before the first
// registrar, in whichever file, inserts into it.
QHash<QString, StepBuilder> &Registry()
{
    static QHash<QString, StepBuilder> steps;
    return steps;
}
} // namespace

Step &Step::act(std::function<void(CDriver &)> action)
{
    m_moves.push_back({QString(), [action](CDriver &d) {
                           action(d);
                           return true;
                       }});
    return *this;
}

Step &Step::actInWait(std::function<void(CDriver &)> action)
{
    act(std::move(action));
    // act() has just appended this move, so back() is it.
    m_moves.back().inWait = true;
    return *this;
}

Step &Step::waitFor(const QString &what, std::function<bool(CDriver &)> condition)
{
    m_moves.push_back({what, std::move(condition)});
    return *this;
}

Step &Step::within(int seconds)
{
    m_seconds = seconds;
    return *this;
}

StepRegistrar::StepRegistrar(const char *name, StepBuilder build)
{
    // A repeated name replaces the earlier builder.
    Registry().insert(QString::fromUtf8(name), std::move(build));
}

const StepBuilder *FindStep(const QString &name)
{
    const auto it = Registry().constFind(name);
    return it == Registry().constEnd() ? nullptr : &it.value();
}

// A message task's day count as typed: whole days of at least zero through
// the shared parser; a kind whose count must be filled in refuses it empty.
#include "smstaskdialog.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct TaskDays : CSmsTaskDialog {
    using CSmsTaskDialog::FilledDays;
    using CSmsTaskDialog::TypedDays;
};

TEST(SmsTaskDays, OnlyWholeDaysPass)
{
    const struct {
        const char *typed;
        std::optional<int> typedDays;
        std::optional<int> filledDays;
    } cases[] = {
        {"180", 180, 180}, {" 7 ", 7, 7},  {"0", 0, 0},
        {"", 0, std::nullopt}, {"  ", 0, std::nullopt},
        {"3天", std::nullopt, std::nullopt}, {"-1", std::nullopt, std::nullopt}, {"-0", std::nullopt, std::nullopt},
        {"1,000", std::nullopt, std::nullopt}, {"12.5", std::nullopt, std::nullopt}, {"abc", std::nullopt, std::nullopt},
        {"半年", std::nullopt, std::nullopt}, {"99999", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TaskDays::TypedDays(QString::fromUtf8(c.typed)), c.typedDays);
        EXPECT_EQ(TaskDays::FilledDays(QString::fromUtf8(c.typed)), c.filledDays);
    }
}

} // namespace

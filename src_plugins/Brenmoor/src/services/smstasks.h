// The patient module's text-message task kinds: birthday greetings (200) and
// a message after a finished treatment (201).
#pragma once

#include "bus.h"

constexpr int kSmsBirthday = 200;
constexpr int kSmsAfterTreatment = 201;

void RegisterSmsTaskKinds();
// Queues the task's messages for today; other kinds: nothing.
void RunSmsTask(const SMS_TASK &task);

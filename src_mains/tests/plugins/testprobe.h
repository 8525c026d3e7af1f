// Ids the test modules serve so that a test can see what reached them.
#pragma once

enum : int {
    TEST_MSG_PING = 40001,        // counts the call
    TEST_MSG_PING_COUNT = 40002,  // b = int* out: calls of TEST_MSG_PING so far
    TEST_MSG_EXIT_COUNT = 40003,  // b = int* out: PM_HOST_EXIT calls so far
};

// The clinic test module.
enum : int {
    TEST_MSG_CLINIC_VIEW_CLASS = 40010,   // a = index 0-2, b = const QMetaObject** out
    TEST_MSG_CLINIC_COMMANDS = 40011,     // b = QList<int>* out: PM_HOST_COMMAND numbers it received
};

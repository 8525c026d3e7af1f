/* A stand-in for the queue-ticket client library: answers set by the test,
   every call recorded. Built without qqsConnect as a library that lacks it. */
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

static int connectResult;
static int failures;      /* registrations refused before one is issued */
static int failCode = 7;
static int registrations;
static int disconnects;
static char connection[256];
static char lastArgs[512];

EXPORT void fake_qqs_set(int connect, int refusals, int code)
{
    connectResult = connect;
    failures = refusals;
    failCode = code;
}

EXPORT int fake_qqs_registrations(void) { return registrations; }
EXPORT int fake_qqs_disconnects(void) { return disconnects; }
EXPORT const char *fake_qqs_connection(void) { return connection; }
EXPORT const char *fake_qqs_last_args(void) { return lastArgs; }

#ifndef FAKE_WITHOUT_CONNECT
EXPORT int qqsConnect(const char *text)
{
    strncpy(connection, text ? text : "", sizeof connection - 1);
    return connectResult;
}
#endif

#include <stdio.h>

EXPORT int qqsPatientReg(const char *department, const char *name, int male, int a4, int a5, int a6, int a7, int a8,
                         int a9, int a10, int a11, int business)
{
    snprintf(lastArgs, sizeof lastArgs, "%s|%s|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d", department, name, male, a4, a5, a6, a7,
             a8, a9, a10, a11, business);
    ++registrations;
    if (failures > 0) {
        --failures;
        return failCode;
    }
    return 0;
}

EXPORT void qqsDisconnect(void) { ++disconnects; }

// The two small answers of the database module that need no connection: the
// server address as the other modules want to see it, and new row ids.
#pragma once

#include <QString>

// The configured address, or "127.0.0.1" when it is this computer's first
// IPv4 address; callers test for "127" to learn the server is local.
QString ServerAddressAnswer(const QString &configured);

// This computer's first IPv4 address by its host name; empty on failure.
QString FirstLocalIPv4();

// 16 bytes of the system's random source as 32 lower-case hex digits.
QString NewRowId();

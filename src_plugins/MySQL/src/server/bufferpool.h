// The buffer pool of this workstation's private server: a year of a busy
// chain is some gigabytes of tables and keys, so the clinic's own server gets
// a share of the machine instead of the small pool of the throwaway test
// servers.
#pragma once

#include <QString>

#include <cstdint>

namespace BufferPool {

// The server's own default: no pool is ever set smaller.
inline constexpr int kServerDefaultMb = 128;

// Megabytes for the pool: the configured size when one is set (above 0),
// else a quarter of the machine's memory; never below the server's default.
int Megabytes(int64_t machineBytes, int configuredMb);

// The physical memory of this machine in bytes, 0 when unknown.
int64_t MachineBytes();

// The size as the database script takes it ("2048M").
QString ScriptArgument(int megabytes);

} // namespace BufferPool

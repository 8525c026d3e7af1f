// The crash file of the patient module: on a fatal signal pat.dat is saved
// and a backtrace written to "<program folder>/%Y-%m-%d-%H-%M.dmp", then the
// signal takes its default course and the process ends.
#pragma once

void InstallCrashDumpHandler();
// Puts back the handlers that were there before (module unload).
void RemoveCrashDumpHandler();
// The handler itself.
void WriteCrashDump(int signal);

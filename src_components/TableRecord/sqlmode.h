// The session mode every connection of the program, its tests and its
// benchmarks runs: a value that does not fit its column is an error, never
// cut or clamped with a warning.
#pragma once

#define Q8_STRICT_SQL_MODE "STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION"

// The statement that puts a session into that mode.
constexpr char kStrictSqlModeStatement[] = "SET SESSION sql_mode='" Q8_STRICT_SQL_MODE "'";
// The server's own mode, for the table statements of the upgrade steps only.
constexpr char kRelaxedSqlModeStatement[] = "SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'";

// Statements go to the debug output word for word, except the literal of a
// password clause, which is masked so that no password is ever traced.
#pragma once

#include <QByteArray>

QByteArray TraceStatement(const char *sql);

// The one quoting helper for SQL text built from values that come from
// outside (user input, files, packets, other modules). Every module uses it;
// the database module uses it too, so there is exactly one escaping rule.
#pragma once

#include <QString>
#include <QStringList>

// A quoted SQL string literal for a utf8mb4 connection whose sql_mode does
// not contain NO_BACKSLASH_ESCAPES: the value between apostrophes, with \0,
// \n, \r, \\, ', " and \x1a escaped as mysql_real_escape_string does.
QString SqlQuote(const QString &value);

// The values quoted and joined with commas, for an IN (...) list. No values
// give NULL, which keeps the statement valid and matches no row (so it does
// not suit NOT IN, which then matches no row either).
QString SqlQuoteList(const QStringList &values);

// Text inside a LIKE pattern (default escape character \\): \\, % and _
// stand for themselves. Not quoted; pass the finished pattern to SqlQuote.
QString SqlLikeEscape(const QString &text);
// A quoted LIKE pattern that matches any text containing text.
QString SqlLikeContains(const QString &text);

// A quoted identifier (database, user-chosen names): between back-quotes,
// each back-quote doubled.
QString SqlQuoteName(const QString &name);

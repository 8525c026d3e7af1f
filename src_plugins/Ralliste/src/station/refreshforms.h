// The refresh statements a transfer station answers: only the forms this
// system's senders build (the view "数据同步", the patient form and the
// quick search, the staff editor, also with no statement, the booking
// refresh, the purchase orders, the member cards).
// A statement is matched whole against a pattern, its values captured with
// SqlQuote's escapes, read and quoted again here (a LIKE pattern only as the
// quick search's "contains this text", its % and _ escaped), and the
// condition rebuilt from them; no text of a workstation record is ever run.
#pragma once

#include <QString>

#include <optional>

class CRefreshForms {
public:
    // The condition to run on `table` ("" = every row), or nothing when the
    // statement is of no known form or names another table.
    static std::optional<QString> Condition(const QString &table, const QString &where);
};

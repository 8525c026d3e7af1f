// A database's triggers. A table with triggers cannot be renamed into
// another database ("Trigger in wrong schema"), so a restore's switch takes
// them off the tables it moves and makes them again where the tables land.
#pragma once

#include <QList>
#include <QString>

class CSqlClient;

struct TableTrigger {
    QString name, timing, event, table, body;
};

namespace TableTriggers {

// Every trigger of database, in their tables' and firing order; false (and
// the client's LastError) when they could not be read.
bool Read(CSqlClient &client, const QString &database, QList<TableTrigger> &triggers);
// The statements dropping them from database, ";"-separated; "" for none.
QString Drops(const QString &database, const QList<TableTrigger> &triggers);
// Makes them on the tables of their names in database (the running account
// their definer).
bool Create(CSqlClient &client, const QString &database, const QList<TableTrigger> &triggers);

} // namespace TableTriggers

// A filled year kept outside the server and taken back: a 5x year takes many
// minutes to fill, and each benchmark starts on a fresh database. After a
// fill every table's tablespace is exported (FLUSH TABLES ... FOR EXPORT) into
// a folder named by the year's size and a digest of its form: the tables
// and triggers the upgrade steps made and the filling statements. A later
// fill whose upgrade steps made the same form imports them into its empty
// tables (DISCARD / IMPORT TABLESPACE); any change of a table, a trigger or
// the generator gives another digest, so that year is filled anew.
// The server must be on this machine (its data folder is read and written).
#pragma once

#include <QString>
#include <QStringList>

class CTestDatabase;

namespace ChainYearKeep {

// The folder under keep of the year the database's freshly upgraded tables
// and these statements make.
QString Folder(CTestDatabase &db, const QString &keep, const QString &size, const QStringList &statements);

enum class Taken { None, Taken, Failed };
// The kept year of that folder imported into the database's tables: None
// when nothing is kept there; Failed, the error printed, when an import
// broke off (tables may be left without rows).
Taken Take(CTestDatabase &db, const QString &folder);
// Every table of the database exported into the folder; false, the error
// printed, when that failed (nothing is left half-kept).
bool Keep(CTestDatabase &db, const QString &folder);

} // namespace ChainYearKeep

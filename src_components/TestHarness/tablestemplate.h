// Tables a fixture makes once per test program: the first case makes them in
// its own database through the modules and a template database keeps them;
// every later case gets a copy of the template (tables, rows, views,
// triggers), so that a case costs what its own statements cost. A case that
// checks how tables are made starts from an empty database instead.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class CTestDatabase;
struct TABLE_DESC;

class CTablesTemplate {
public:
    // Makes db's tables for key (what make makes, e.g. the tables and versions
    // of the modules on the bus): by make the first time in this program, by
    // a copy afterwards. Tables db holds already are kept. False when make or
    // the copy failed (db's LastError tells which statement).
    static bool Apply(CTestDatabase &db, const QString &key, const std::function<bool()> &make);
    // The key of the tables the registered descriptors make: names and versions.
    static QString KeyOf(const std::vector<TABLE_DESC *> &descriptors);

    // Copies source's tables with their rows, then its views and triggers, into
    // db; tables db holds already are left as they are.
    static bool Copy(CTestDatabase &db, const QString &source);

private:
    static bool CopyTable(CTestDatabase &db, const QString &source, const QString &table);
    static bool CopyView(CTestDatabase &db, const QString &source, const QString &view);
    static bool CopyTrigger(CTestDatabase &db, const QString &source, const QString &trigger);
};

// What the database tests share: the fixture server's socket and port, a
// database of each test's own (created and dropped), a capture of the trace
// lines, and an application object for the widgets.
#pragma once

#include "dbsettings.h"

#include <QString>
#include <QStringList>

#include <mysql.h>

QString FixtureSocket();
int FixturePort();

// A database named after the test and the process, dropped at the end.
class TestDatabase {
public:
    explicit TestDatabase(const char *name);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    QString Name() const { return m_name; }
    DbSettings Settings() const;    // root over the fixture's socket, this database
    bool Exec(const QString &sql);  // on a root connection of its own
    MYSQL *Root() { return m_root; }

private:
    QString m_name;
    MYSQL *m_root = nullptr;
};

// Collects the trace lines written while it exists.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    QStringList Lines() const;
    bool Has(const QString &line) const;          // whole line, without the final newline
    bool HasPrefix(const QString &start) const;
};

// One QApplication for tests that make widgets.
void EnsureApplication();

// A Config.xml of the test's own (Q8_CONFIG_XML) in a temporary folder.
class TestConfigFile {
public:
    explicit TestConfigFile(const QByteArray &content = QByteArray());
    ~TestConfigFile();
    QString Path() const { return m_path; }
    QByteArray Content() const;

private:
    QString m_dir;
    QString m_path;
};

// The service's command line: a registration option ("-RegServer",
// "/Service", "-UnregServer" in any case) or what the server runs with.
#pragma once

#include <QString>
#include <QStringList>

struct KestrovaOptions {
    enum class Registration { None, RegServer, Service, UnregServer };

    Registration registration = Registration::None;
    QString store;          // default "ObjectStorage" beside the program
    bool storeGiven = false;   // --store on the line
    bool help = false;      // --help: print Usage() and end
    bool version = false;   // --version
    int port = 8000;
    QString listen;         // empty: every address
    QString allow;          // client networks
    // Large enough for a CT volume; a request above it is refused unread.
    static constexpr qint64 kDefaultMaxRequest = 512LL * 1024 * 1024;
    qint64 maxRequest = kDefaultMaxRequest;   // bytes
    QString unitDir = QStringLiteral("/etc/systemd/system");
    QString error;          // why the line was refused; empty when it was not

    // args without the program's name.
    static KestrovaOptions Parse(const QStringList &args, const QString &programFolder);
    static QString Usage();
    // The options that reproduce this run, for a unit's ExecStart.
    QStringList ServerArguments() const;
};

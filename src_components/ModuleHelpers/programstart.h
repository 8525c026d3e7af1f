// What every program of the system does before its first window, in one
// place: Qt's own texts in Chinese, the paste guard, and the command line
// (--help, --version, the program's own options, an unknown option refused).
#pragma once

#include <QList>
#include <QString>

class QApplication;
class QCommandLineParser;
class QCoreApplication;
class QTranslator;

namespace ProgramStart {

// Loads qtbase_zh_CN from Qt's translations folder into the application
// (which owns the translator); null when the file is not there (the texts
// stay English).
QTranslator *InstallChinese(QCoreApplication &application);

// Chinese texts and the paste guard.
void Prepare(QApplication &application);

// An option the program defines, written with one dash as its users know it
// ("-auto"); any letter case is taken.
struct Option {
    QString name;          // without the dash
    QString description;
    QString valueName {};  // empty: a switch
};

// A program's start in one call: its name, Prepare, then ParseCommandLine.
int Start(QApplication &application, const QString &name, const QString &description,
          const QList<Option> &options, QCommandLineParser &parser);

// The command line of QCoreApplication::arguments() read into parser:
// -1 to go on; otherwise the program ends with the returned status (0 after
// --help or --version, printed on standard output; 2 after an unknown option
// or a stray argument, with the usage on standard error).
int ParseCommandLine(QCommandLineParser &parser, const QString &description, const QList<Option> &options);
// The same over a given argument list (the program's name first); what would
// be printed is returned in `printed`.
int ParseArguments(QCommandLineParser &parser, const QString &description, const QList<Option> &options,
                   const QStringList &arguments, QString *printed);

} // namespace ProgramStart

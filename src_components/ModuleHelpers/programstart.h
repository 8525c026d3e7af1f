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

// Started without a session (cron): XDG_RUNTIME_DIR set to the private
// folder Qt would take itself, so that Qt does not warn about it on every
// run. Before the application is made.
void ProvideRuntimeFolder();

// A program that shows a window, started where no display is named (cron,
// SSH): one line on standard error and true, instead of Qt's abort. A
// platform set by hand (QT_QPA_PLATFORM) is taken as it is.
bool RefuseWithoutDisplay(const QString &program);

// An option the program defines, written with one dash as its users know it
// ("-auto"); any letter case is taken.
struct Option {
    QString name;          // without the dash
    QString description;
    QString valueName {};  // empty: a switch
};

// The command line read before the program makes its application object,
// so that --help, --version and a refused option need no display: -1 to go
// on, with the options in parser; otherwise the program ends with the
// returned status (0 after --help or --version, printed on standard output;
// 2 after an unknown option or a stray argument, with the usage on standard
// error). Sets the program's name and version, and sends Qt's own messages
// into the default log.
int ReadCommandLine(int &argc, char **argv, const QString &name, const QString &description,
                    const QList<Option> &options, QCommandLineParser &parser);
// The reading itself over a given argument list (the program's name first);
// what is to be printed is returned in `printed`.
int ParseArguments(QCommandLineParser &parser, const QString &description, const QList<Option> &options,
                   const QStringList &arguments, QString *printed);

} // namespace ProgramStart

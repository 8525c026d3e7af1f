// Config.xml, the option file beside the program: where it is, and reading
// and writing options the way every module does (root "Root", one element
// per option group, one child element per option holding its value).
#pragma once

#include <QList>
#include <QPair>
#include <QString>

class CXmlDomOpt;

// Config.xml in the program's folder; Q8_CONFIG_XML names another file (tests).
QString ConfigXmlPath();

// Reads group/key; true and out set when the option is there, otherwise out
// keeps the caller's default.
bool ReadConfigValue(const QString &group, const QString &key, QString &out);

// Writes key/value pairs into one group, creating the file, the group and the
// keys as needed. The file is kept readable by its owner only: it may hold
// the database password.
bool WriteConfigValues(const QString &group, const QList<QPair<QString, QString>> &values);

// A change of more than key/value pairs: opens Config.xml with its root; a
// file there that does not parse is kept as Config.xml.bad (so a hand-made
// DBConnect is not lost) and a fresh document begun. False when XML cannot
// be used at all or the file is there but cannot be opened (it is left as it
// is).
bool OpenConfigForWrite(CXmlDomOpt &xml);
// Writes the document opened so, readable by its owner only; a failure goes
// into the default log.
bool SaveConfig(CXmlDomOpt &xml);
// What to tell the user when a setting was not saved.
QString ConfigNotSavedText();

// At start: a Config.xml that is there but cannot be opened is told as such
// (permissions, not damage); one that does not parse (cut short, not XML) is
// kept as Config.xml.bad. Returns what to tell the user, "" when the file
// reads (or is not there yet).
QString CheckConfigXmlAtStart();

// The trace level for `program`: Q8_TRACE (its level, lines on standard
// error: for tests and a developer's shell) or Config.xml's Log/Level (lines
// into the program's file in the user's state folder); 0, the default,
// writes the default log only.
void ApplyTraceLevel(const QString &program);

// Config.xml, the option file beside the program: where it is, and reading
// and writing options the way every module does (root "Root", one element
// per option group, one child element per option holding its value).
#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Config.xml in the program's folder; Q8_CONFIG_XML names another file (tests).
QString ConfigXmlPath();

// Reads group/key; true and out set when the option is there, otherwise out
// keeps the caller's default.
bool ReadConfigValue(const QString &group, const QString &key, QString &out);

// Writes key/value pairs into one group, creating the file, the group and the
// keys as needed. The file is kept readable by its owner only: it may hold
// the database password.
bool WriteConfigValues(const QString &group, const QList<QPair<QString, QString>> &values);

// The stored form of a database password that is not the default: a
// reversible substitution, so Config.xml never shows it as typed. An
// apostrophe is stored as a line feed. Older files stand a vertical tab for
// a backslash of the stored form; XML cannot hold that character, so the
// writer keeps the backslash and the reader takes either.
#pragma once

#include <QString>

QString ScrambleDbPassword(const QString &plain);
QString UnscrambleDbPassword(const QString &stored);

// A row's texts and cell names packed into one UTF-8 buffer: a count, the
// end of each part, then the parts. A large list keeps one buffer a row
// instead of a cell object and two strings a cell.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace GridPackedTexts {

// Empty when the row holds nothing or does not fit (64 KB a row).
QByteArray Pack(const QStringList &texts, const QStringList &names);
// The text or the name of col; "" beyond the packed columns.
QString Text(const QByteArray &packed, int col);
QString Name(const QByteArray &packed, int col);

} // namespace GridPackedTexts

// A window's write on a borrowed connection, run through CSaveWait so the
// window stays painted while the server keeps it waiting; a failure is told
// to the user by its cause and nothing is kept.
//
//   if (!WaitedWrite::Run(this, busSend, [&](IDbRecordset *rs) { return Data::Delete(rs, id); }))
//       return;                               // already told
#pragma once

#include "bus.h"

#include <QString>

#include <functional>

class CTableRecord;
class QWidget;

namespace WaitedWrite {

// The write gets a borrowed recordset and touches no widget. record names a
// column the server refused; ownText is the window's failure text for a
// refusal that is neither a value too long nor a busy or lost server.
bool Run(QWidget *window, PFN_BUS_SEND busSend, const std::function<bool(IDbRecordset *)> &write,
         CTableRecord *record = nullptr, const QString &ownText = QString());
// The same for a write that borrows its connection itself.
bool RunBorrowing(QWidget *window, PFN_BUS_SEND busSend, const std::function<bool()> &write,
                  CTableRecord *record = nullptr, const QString &ownText = QString());

} // namespace WaitedWrite

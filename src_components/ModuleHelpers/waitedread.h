// A view's read that may wait for the database (rows another client holds),
// run through the shared wait: the window stays painted and shows the
// reading notice after a second. The read must not touch widgets; it returns
// what the view then shows (empty when it could not read).
//
//   for (const auto &row : ReadWaiting(this, m_busSend, [&] { return Store::OfPatient(m_busSend, id); }))
//       FillRow(*row, -1);
#pragma once

#include "savewait.h"

#include <utility>

template <typename Read>
auto ReadWaiting(QWidget *window, PFN_BUS_SEND busSend, Read read) -> decltype(read())
{
    decltype(read()) rows{};
    CSaveWait wait(window, busSend);
    wait.SetReading();
    wait.Run([&] {
        rows = read();
        return true;
    });
    return rows;
}

// A workstation record received on the messaging socket thread, handed to the
// interface thread: the record is copied, since the sender's buffer is gone
// by then. On the interface thread it is handed on at once, unless a save
// waits or earlier records are still held (CWaitGate): then after them.
#pragma once

#include "bus.h"

#include <functional>

class QObject;

// context lives on the interface thread; deliver runs there.
void DeliverOnUiThread(QObject *context, const NET_RECORD &record, std::function<void(const NET_RECORD &)> deliver);

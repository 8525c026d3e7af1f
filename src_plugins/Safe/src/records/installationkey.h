// The key of this installation's card codes: 32 random bytes made by the
// first workstation that needs them and kept in table parameter, so that
// every workstation of the clinic computes the same code for a card.
#pragma once

#include "bus.h"

#include <QByteArray>

class CInstallationKey {
public:
    explicit CInstallationKey(PFN_BUS_SEND busSend) : m_busSend(busSend) {}

    // Empty when the database cannot be reached.
    QByteArray Get();

private:
    QByteArray Read();

    PFN_BUS_SEND m_busSend;
    QByteArray m_key;
};

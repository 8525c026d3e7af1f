// Workstation messaging: delivers every record to the own workstation first,
// then passes it to the others through the local communication server
// (mode 1) or by UDP multicast (2) or broadcast (3). One per process.
#pragma once

#include "bus.h"
#include "netsettings.h"

#include <QString>

#include <memory>
#include <mutex>

class CNetDelivery;
class CSocketThread;
struct UdpSetup;

class CNetService {
public:
    explicit CNetService(PFN_BUS_SEND busSend);
    ~CNetService();

    // False when the configuration cannot be read at all.
    bool start();
    void stop();

    void send(NET_RECORD &record);
    void announceLogin();
    void announceLogout(const char *userId);

    uint16_t mode() const;
    bool hasSendSocket() const;
    QString boundAddress() const;
    // The settings page reads and changes the options in memory.
    NetSettings settings() const;
    void setSettings(const NetSettings &settings);

private:
    void relay(const uint8_t *packet, size_t size);
    void transmit(const uint8_t *packet, size_t size);
    UdpSetup udpSetup() const;
    void setBoundAddress(const QString &address);
    bool multicastLoop() const;

    PFN_BUS_SEND m_busSend;
    int32_t m_headOffice = 0;
    mutable std::mutex m_mutex;   // guards the settings, which a settings page may change
    NetSettings m_settings;
    std::unique_ptr<CNetDelivery> m_delivery;
    std::unique_ptr<CSocketThread> m_socketThread;
};

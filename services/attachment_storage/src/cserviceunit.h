// The service's registration as a systemd unit: "RegServer" writes the unit,
// "Service" writes, enables and starts it, "UnregServer" stops, disables and
// removes it. The unit runs as a user systemd makes for it, with a state
// folder of its own; a store named instead is written by its owner, so the
// unit runs as that user (never root) and is refused when there is none.
// systemctl is reached through an interface, so tests use a fake.
#pragma once

#include "kestrovaoptions.h"

#include <QString>

class IServiceControl {
public:
    virtual ~IServiceControl() = default;
    virtual bool Enable(const QString &unit) = 0;
    virtual bool Disable(const QString &unit) = 0;
    // Why units cannot be enabled here at all; empty when they can.
    virtual QString Unavailable() const { return QString(); }
};

// systemctl itself.
class CSystemctl : public IServiceControl {
public:
    bool Enable(const QString &unit) override;
    bool Disable(const QString &unit) override;
    QString Unavailable() const override;
};

class CServiceUnit {
public:
    static constexpr char kUnitName[] = "kestrova.service";
    static constexpr char kStateStore[] = "/var/lib/kestrova";

    CServiceUnit(const QString &unitDir, IServiceControl &control);

    // Carries out the options' registration; an error text, empty when done.
    QString Apply(const KestrovaOptions &options, const QString &program);
    // The user and group a named store belongs to, or why the service could
    // not keep its files there (missing, owned by root, not writable by its owner).
    struct StoreOwner {
        QString user;
        QString group;
        QString problem;
    };
    static StoreOwner OwnerOf(const QString &store);
    // The unit's text for the program run with the options (a named store's
    // owner as its user).
    static QString UnitText(const QString &program, const KestrovaOptions &options);

private:
    QString Write(const QString &program, const KestrovaOptions &options);
    QString Remove();
    QString UnitPath() const;

    QString m_unitDir;
    IServiceControl &m_control;
};

// One workstation of the two-workstation test, run as a child process of the
// test program: the database module and the patient module's core on this
// process's bus, against the parent's database. The parent drives it with
// one command per line on stdin; it answers one "ok ..." or "fail ..." line
// on stdout, after a "net <flags> <base64>" line for every workstation
// record it sent, which the parent hands to the other workstation.
#pragma once

#include "patienttestbase.h"

#include <QStringList>

#include <memory>

class CKvBasicInfoForm;
class CPatientModule;
struct StationPhoneBox;

class StationChild : public PatientTestBase {
protected:
    StationChild();
    ~StationChild() override;

    void SetUp() override;
    void TearDown() override;

    // Answers commands until "quit" or the end of stdin.
    void Serve();

private:
    void AddStationFakes();
    // The records PM_NET_SEND hands over: first this workstation's own echo,
    // then out to the others, as the messaging module does.
    void Transmit(const NET_RECORD &record);
    void Receive(const QStringList &args);
    // The answer to one command, without its "ok "/"fail " word.
    bool Run(const QString &command, const QStringList &args, QString &answer);

    QString Register(const QStringList &args, bool &done);
    bool Action(const QStringList &args, QString &answer);
    QString TodayRows() const;
    QString PatientView(const QString &id);
    QString CallRows() const;

    std::unique_ptr<CPatientModule> module;
    std::unique_ptr<CKvBasicInfoForm> form;
    StationPhoneBox *phoneBox = nullptr;
    std::vector<std::unique_ptr<TERM_ITEM>> terms;
    QStringList notices;
};

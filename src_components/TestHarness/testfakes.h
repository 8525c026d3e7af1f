// The stand-ins for the modules around the one under test that nearly every
// module test needs: the rights check, the workstation messaging and staff
// names; and, asked for by name, the message service's store of message
// tasks. A test sets the fields it cares about and installs the fakes once:
//
//   CTestFakes fakes;
//   fakes.heldRights = {1201};
//   fakes.staffNames["d1"] = QStringLiteral("李医生");
//   fakes.Install(bus);
//   ...
//   EXPECT_EQ(fakes.sent.first().event, NET_PATIENT_ADDED);
//
// A test that loads the real module behind one of them installs only the others:
//   fakes.Install(bus, CTestFakes::Rights | CTestFakes::NetSend);
#pragma once

#include "bus.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class CTestBus;

class CTestFakes {
public:
    enum Fake : int { Rights = 1, StaffNames = 2, NetSend = 4, All = Rights | StaffNames | NetSend, SmsTasks = 8 };

    struct SentRecord {
        uint16_t event;    // the NET_ code
        uint32_t flags;    // with the NET_FLAG_ bits
        QByteArray data;
    };

    QSet<int> heldRights;        // PM_RIGHT_CHECK answers 1 for these
    bool holdsEveryRight = false;
    QSet<int> deniedRights;      // ... and 0 for these, whatever is held
    QList<int> askedRights;      // every right asked for, in order
    QMap<QString, QString> staffNames;   // PM_STAFF_GET_NAME: worker id -> name
    QString staffNamePrefix;     // when set, any other id is named this followed by the id
    QList<SentRecord> sent;      // every PM_NET_SEND record, in order
    bool echoSent = false;       // hand each sent record back as this workstation's own echo
    // SmsTasks: each PM_SMS_SAVE_TASK's task and new flag; a new task is freed, as the service does.
    QList<SMS_TASK> savedTasks;
    QList<intptr_t> savedTaskNewFlags;

    // Each sent record as "flags data", the data read as UTF-8.
    QStringList SentTexts() const;

    // Registers those asked for (Fake bits) on the host's side of the bus.
    // The object must outlive the bus's use of it.
    void Install(CTestBus &bus, int which = All);
};

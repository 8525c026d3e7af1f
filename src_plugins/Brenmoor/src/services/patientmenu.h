// What the patient module offers users: its commands, its rights, its
// menu-bar and left-bar entries and its hot keys, each as one table.
#pragma once

#include <cstdint>
#include <vector>

namespace PatientMenu {

// Commands sent back in PM_HOST_COMMAND.
enum Command : uint16_t {
    kBasicInfo = 2,
    kOralExam = 3,
    kReadCard = 4,
    kNewPatient = 6,
    kDeleteRegistration = 7,
    kRevisit = 8,
    kCharge = 9,
    kAccept = 10,
    kReturn = 11,
    kSendSms = 12,
    kRefreshWorkList = 13,
    kFinish = 14,
    kDoctorStatistics = 15,
    kNewBooking = 16,
    kTriage = 17,
    kReferral = 18,
    kReferralLog = 19,
    kRegistrationLog = 20,
    kCallerLog = 21,
    kFirstExam = 22,
    kFirstVisitAnalysis = 23,
    kFirstExamStatistics = 24,
    kAdvancedSearch = 25,
    kPatientStatistics = 26,
};

// Rights the module's commands and entries need.
enum RightId : int {
    kRightOnlyHeld = 1,   // the role sees only the entries whose right it holds
    kRightBrowse = 110,
    kRightNewPatient = 170,
    kRightRegister = 175,
    kRightDeleteRegistration = 176,
    kRightBindCard = 177,
    kRightCancelCard = 169,
    kRightStatistics = 182,
    kRightAdvancedSearch = 183,
    kRightAccept = 190,
    kRightReturn = 192,
    kRightWorkStatistics = 202,
    kRightRegistrationLog = 203,
    kRightTriage = 205,
    kRightReferral = 206,
    kRightReferralLog = 207,
    kRightNewFirstExam = 218,
    kRightSendSms = 680,
    kRightNewBooking = 801,
    kRightOwnPatients = 1861,
    kRightNewCharge = 210,     // of the charge module: either one offers the charge button
    kRightNewPricing = 214,
};

struct Right {
    int id;
    const char *name;
    int group;   // 1: 患者, 8: the statistics group
};

// When an entry is offered.
enum class Offer {
    Always,
    SelfModeOnly,
    NotSelfMode,
    Caller,      // workstation option bCaller
    TransLog,    // system parameter TransLog
    FirstExam,   // system parameter FirstExam
    Brisko,      // the chain's own parameters
};

struct Entry {
    uint16_t command;
    uint16_t group;        // menu-bar group; 0 on the left bar
    int picture;
    const char *text;      // menu bar only
    const char *tooltip;
    int right;             // 0: always; kRightNewCharge: that or kRightNewPricing
    Offer offer;
    bool built;            // false: its window is not there yet, the entry is not offered
};

struct HotKey {
    uint8_t command;
    uint8_t key;
};

const std::vector<Right> &Rights();
const std::vector<Entry> &MenuBarEntries();
const std::vector<Entry> &LeftBarEntries();
const std::vector<HotKey> &HotKeys();

} // namespace PatientMenu

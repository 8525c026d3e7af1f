// The first account of a new installation: when the account table holds no
// row at all, a staff member, a role holding every registered right that
// grants (none that restricts) and an account whose login name and password
// come from Config.xml (Login/InitialName and Login/InitialPassword, both
// "975" when absent), as the login dialog's title promises.
#pragma once

#include "bus.h"

class CRecordsetLease;
class CRightRegistry;

class CInitialAccount {
public:
    // True when it made the account; false when any account exists (active
    // or not), the tables are not there yet, or a statement failed (nothing
    // is kept).
    static bool EnsureOne(PFN_BUS_SEND busSend, const CRightRegistry &registry);
    // Upgrade step: an initial role made by an earlier release that still
    // holds exactly every registered right loses the restricting ones.
    // False when a statement failed.
    static bool CorrectInitialRole(IDbRecordset *rs, const CRightRegistry &registry);
    // At each start: a granting right never offered on this database (a
    // module's right that appeared after the install, e.g. once its feature
    // was switched on) goes to the administrator's role, unless a role holds
    // it, so he can hand it on; it is offered once, and one taken from every
    // role stays away. The offered rights are kept in table parameter. False
    // when a statement failed (nothing is kept).
    static bool GrantNewRights(PFN_BUS_SEND busSend, const CRightRegistry &registry);
};

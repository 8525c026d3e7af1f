// Settings with no settings page yet (refunds, a branch of a chain): a test
// that needs them writes them into the parameter table before Q8 starts, as
// the parameters are read once at start.
#pragma once

class CTestDatabase;

bool SwitchRefundsOn(CTestDatabase &db);
// IsChainMode 1 and this branch's LocalDomainID.
bool SwitchChainModeOn(CTestDatabase &db);

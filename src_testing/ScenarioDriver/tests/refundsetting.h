// Refunds are a clinic's choice with no settings page yet: a test that needs
// them switches them on in the parameter table before Q8 starts, as the
// parameters are read once at start.
#pragma once

class CTestDatabase;

bool SwitchRefundsOn(CTestDatabase &db);

// Settings with no settings page yet (refunds, a branch of a chain): a test
// that needs them writes them into the parameter table before Q8 starts, as
// the parameters are read once at start.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

class CTestDatabase;

// Text parameters (name, value) in the parameter table before Q8 starts.
bool SetParameters(CTestDatabase &db, const QList<QPair<QString, QString>> &values);
bool SwitchRefundsOn(CTestDatabase &db);
// IsChainMode 1 and this branch's LocalDomainID.
bool SwitchChainModeOn(CTestDatabase &db);
// DBClass "head", chain mode and rights on single standards: a head office.
bool MakeHeadOffice(CTestDatabase &db);

// Money as the users read it everywhere: two decimals, C locale.
#pragma once

#include <QString>

QString FormatAmount(double amount);

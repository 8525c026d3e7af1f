#include "formatamount.h"

QString FormatAmount(double amount)
{
    return QString::asprintf("%.2f", amount);
}

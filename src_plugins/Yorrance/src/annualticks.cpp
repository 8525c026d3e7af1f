/*
 * Takes the first band that holds the value; above 2000, adding 999 rounds thousands up.
 */
#include "annualticks.h"

AnnualTicks AnnualTicksFor(int largest)
{
    if (largest <= 100)
        return {0, 100, 10};
    if (largest <= 150)
        return {0, 200, 10};
    if (largest <= 2000)
        return {0, 2000, 100};
    const int step = 100 * ((largest + 999) / 1000);
    return {0, 10 * step, step};
}

// The value axis of the annual chart from the largest value m: up to 100
// (0, 100, 10), up to 150 (0, 200, 10), up to 2000 (0, 2000, 100), above
// that a step of 100 per started thousand and ten steps, so the largest
// value is never cut off (2500 gives (0, 3000, 300)).
#pragma once

struct AnnualTicks {
    int minimum = 0;
    int maximum = 100;
    int step = 10;
};

AnnualTicks AnnualTicksFor(int largest);

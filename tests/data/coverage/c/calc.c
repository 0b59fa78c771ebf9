/* A small C library with branches, some of them never taken by the driver. */
#include "calc.h"

int clamp(int value, int low, int high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

int sign(int value)
{
    if (value > 0 && value != 7)
        return 1;
    if (value < 0)
        return -1;
    return 0;
}

int unused(int value)
{
    return value * 2;
}

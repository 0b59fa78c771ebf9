/* Drives part of calc.c so that the report has covered, missed and partly taken branches. */
#include "calc.h"

#include <stdio.h>

int main(void)
{
    printf("%d %d %d\n", clamp(5, 0, 3), clamp(-1, 0, 3), sign(4));
    return 0;
}

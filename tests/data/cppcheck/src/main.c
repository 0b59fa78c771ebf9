/* Small C program with faults that cppcheck reports at several severities. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "util/buffer.h"

static int unused_helper(int value) { return value * 2; }

int main(int argc, char **argv)
{
    char name[8];
    int numbers[4];
    int *leak = malloc(sizeof(int) * 4);
    int i;
    for (i = 0; i <= 4; i++)
        numbers[i] = i;
    strcpy(name, "far too long for this");
    if (argc > 1)
        printf("%d\n", argv[1]);
    printf("%s %d\n", name, numbers[0]);
    return 0;
}

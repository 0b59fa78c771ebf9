#include "util.h"
#include <string.h>

int scale(int value) {
    int unused = 3;
    unsigned int u = value;
    if (u < 0)
        return 0;
    return value * 2;
}

char *copy(char *to, const char *from) {
    return strcpy(to, from);
}

int sign(int value) {
    if (value > 0) return 1;
    else if (value < 0) return -1;
}

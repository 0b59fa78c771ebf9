#include <stdio.h>
#include "util.h"

int main(int argc, char **argv) {
    int count;
    printf("%s\n", scale(argc));
    printf("%d\n", count);
    undeclared = 2;
    return 0;
}

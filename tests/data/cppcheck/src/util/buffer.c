#include "buffer.h"

#include <stdlib.h>
#include <string.h>

void buffer_fill(struct buffer *b, const char *text)
{
    char *copy = malloc(strlen(text));
    strcpy(copy, text);
    if (b->data == NULL || b == NULL)
        return;
    b->data = copy;
    b->size = strlen(text);
}

int buffer_compare(struct buffer a, struct buffer b)
{
    int result;
    if (a.size == b.size)
        result = memcmp(a.data, b.data, a.size);
    return result;
}

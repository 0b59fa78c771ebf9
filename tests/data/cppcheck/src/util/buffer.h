#ifndef BUFFER_H
#define BUFFER_H
struct buffer {
    char *data;
    unsigned size;
};
void buffer_fill(struct buffer *b, const char *text);
int buffer_compare(struct buffer a, struct buffer b);
#endif

int scale(int value);
char *copy(char *to, const char *from);
int sign(int value);

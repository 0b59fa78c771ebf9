// C++ with findings of the performance, portability and pointer-size kinds.
#include <string>
#include <cstring>
std::size_t count_chars(std::string text)
{
    return text.size();
}
long as_number(int *pointer)
{
    return (long)pointer;
}
int *from_number(int value)
{
    int *p = value;
    return p;
}
void clear(int *values)
{
    memset(values, 0, sizeof(values));
}

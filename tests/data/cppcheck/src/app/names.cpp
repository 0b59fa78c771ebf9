// C++ with findings of the performance and portability kinds.
#include <string>
#include <vector>

std::size_t total_length(std::vector<std::string> names)
{
    std::size_t total = 0;
    for (std::vector<std::string>::iterator it = names.begin(); it != names.end(); it++)
        total += it->size();
    return total;
}

int address_as_number(int *pointer)
{
    int number = (int)pointer;
    return number;
}

bool is_empty(const std::string& name)
{
    return name.size() == 0;
}

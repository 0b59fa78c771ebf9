// Processor time for the "Metric:" lines.
#include "system/messages.h"

namespace zol {

double processorMilliseconds(std::clock_t since) {
    return static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC * 1000;
}

}  // namespace zol

// The observer slot of the test seam.
#include "process/seam.h"

namespace zol::seam {

std::atomic<Observer*> gObserver{nullptr};

}  // namespace zol::seam

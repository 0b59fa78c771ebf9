// How a test shows what a repository collector gathered.
#pragma once

#include "repo/repo_stats.h"

#include <ostream>

namespace zol {

inline void PrintTo(Gathered gathered, std::ostream* out) {
    switch (gathered) {
    case Gathered::nothing: *out << "nothing"; return;
    case Gathered::commit: *out << "commit"; return;
    case Gathered::changes: *out << "changes"; return;
    }
    *out << "Gathered(" << static_cast<int>(gathered) << ")";
}

}  // namespace zol

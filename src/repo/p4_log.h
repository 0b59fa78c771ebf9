// The Perforce collector of the repository statistics.
#pragma once

#include "repo/repo_stats.h"

#include <cstdint>
#include <string>

namespace zol {

// How long one "p4 describe" may take before it is killed, which leaves the figures unknown.
inline constexpr std::uint32_t kP4DescribeTimeLimitMilliseconds = 10000;

// Fills the record from the depot path ("//...") or local path, or the client root when empty,
// with the connection from P4_PORT/P4PORT, P4_CLIENT/P4CLIENT (else "p4 set"), P4_USER and
// P4_TICKET. A failure leaves its reason in the record's text, and gives the change when it was
// found before (`Gathered`).
Gathered p4ChangeLog(const std::string& path, RepoStats& stats);

}  // namespace zol

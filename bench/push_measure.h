// What every push benchmark does: `vorlandix push --dry` of one file (or its conversion into a
// suite) against a bare SAX2 pass over the same file, in one run, with the times, their ratio
// and the peak memory printed against the benchmark's targets.
#pragma once

#include <string>
#include <vector>

namespace vxbench {

// A scratch home and temporary folder for runs of the client: no configuration of the user is
// read or written, no CI service is seen, and the reporter file that a dry run keeps is removed
// with the folder when this goes.
class ClientScratch {
public:
    ClientScratch();
    ~ClientScratch();
    ClientScratch(const ClientScratch&) = delete;
    ClientScratch& operator=(const ClientScratch&) = delete;

    bool ok() const { return !folder_.empty(); }
    const std::string& folder() const { return folder_; }
    std::vector<std::string> environment() const;  // for runChild

private:
    std::string folder_;
};

// `vorlandix push --dry ENTRY...` of the client built with the benchmarks, or of the one
// VX_BENCH_CLIENT names (an earlier build, say). Empty when there is none.
std::vector<std::string> dryPushCommand(const std::vector<std::string>& entries);
// `vorlandix push ENTRY... TARGET` of the same client: a push that reaches its target.
std::vector<std::string> pushCommand(const std::vector<std::string>& entries, const std::string& target);

struct PushTargets {
    double ratio;   // the push may take at most this many times the bare pass
    double memory;  // and its peak memory at most this many times the file's size
};

// The main function of a push benchmark:
//   PROGRAM FILE [RUNS]            (best of RUNS, default 3)
//   PROGRAM --convert FILE [RUNS]  (reads the file through the root-element dispatch instead)
//   PROGRAM --convert-once FILE    (one in-process conversion; used by --convert)
int pushBenchMain(int argc, char** argv, const PushTargets& targets);

}  // namespace vxbench

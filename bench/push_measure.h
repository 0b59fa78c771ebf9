// What every push benchmark does: `vorlandix push --dry` of one file (or its conversion into a
// suite) against a bare SAX2 pass over the same file, in one run, with the times, their ratio
// and the peak memory printed against the benchmark's targets.
#pragma once

namespace vxbench {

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

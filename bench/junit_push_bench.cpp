// Times `vorlandix push --dry` of a JUnit file against a bare SAX2 pass over the same file, in one
// run, and prints both times, their ratio and the peak memory of the push. Each measurement runs
// in a child process of its own, so neither one's memory counts for the other.
//
//   vx_junit_push_bench FILE [RUNS]            (best of RUNS, default 3)
//   vx_junit_push_bench --convert FILE [RUNS]  (reads the file through the root-element dispatch
//                                              into a suite instead of running the client)
//   vx_junit_push_bench --convert-once FILE    (one in-process conversion; used by --convert)
#include "push_measure.h"

int main(int argc, char** argv) { return vxbench::pushBenchMain(argc, argv, {2.5, 3}); }

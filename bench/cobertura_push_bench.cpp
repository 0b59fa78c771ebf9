// Times `vorlandix push --dry` of a Cobertura file against a bare SAX2 pass over the same file, in
// one run, and prints both times, their ratio and the peak memory of the push.
//
//   vx_cobertura_push_bench FILE [RUNS]            (best of RUNS, default 3)
//   vx_cobertura_push_bench --convert FILE [RUNS]  (the conversion into a suite alone)
#include "push_measure.h"

int main(int argc, char** argv) { return vxbench::pushBenchMain(argc, argv, {2.5, 3}); }

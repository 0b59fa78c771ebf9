// Inputs that grow along one dimension each, for the growth benchmark: every one writes its
// files into a folder for a size n and gives back the push entries that read them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vxbench {

// What the input's peak memory is held to, beside its time.
enum class Memory {
    free,          // nothing
    perInputByte,  // 4 times the input's size at 4n
    growth,        // 4n at most 5 times n, as its time
};

struct GrowthInput {
    const char* name;   // short, for choosing it on the command line
    const char* what;   // what grows, as the table prints it
    std::size_t n;      // the smaller size at scale 1 (the larger is 4n)
    const char* unit;   // what n counts
    Memory memory;
    std::vector<std::string> (*write)(const std::string& folder, std::size_t n);
    // The start of the error the client is meant to report for the input, which then still measures.
    const char* expectedError = nullptr;
};

const std::vector<GrowthInput>& growthInputs();

}  // namespace vxbench

// Inputs that grow along one dimension each, for the growth benchmark: every one writes its
// files into a folder for a size n and gives back the push entries that read them.
#pragma once

#include "answer_server.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vxbench {

// What the input's peak memory is held to, beside its time.
enum class Memory {
    free,          // nothing
    perInputByte,  // 4 times the input's size at 4n
    growth,        // 4n at most 5 times n, as its time
    flat,          // 4n at most 1.5 times n: the input is past a bound of the client at n already
};

struct GrowthInput {
    const char* name;   // short, for choosing it on the command line
    const char* what;   // what grows, as the table prints it
    std::size_t n;      // the smaller size at scale 1 (the larger is 4n)
    const char* unit;   // what n counts ("KB" and "MB" are sizes of the input)
    Memory memory;
    std::vector<std::string> (*write)(const std::string& folder, std::size_t n);
    // The starts of the errors the client is meant to report first for the input (one that a
    // client reports before a bound of its own, another after), which then still measures.
    std::vector<const char*> expectedErrors = {};
    // Set in the client's environment ("NAME=VALUE"), given the input's folder and n.
    std::vector<std::string> (*environment)(const std::string& folder, std::size_t n) = nullptr;
    // For an input that is a server's answer: the push goes to a server on 127.0.0.1 that gives
    // this answer to every request, and ends with the error it makes.
    ServedAnswer (*answer)(std::size_t n) = nullptr;
};

const std::vector<GrowthInput>& growthInputs();

}  // namespace vxbench

// The descriptors the client was started with, so that a path naming a descriptor
// (/dev/fd/N, /proc/self/fd/N) reaches only one the user handed over, never one the client
// opened for itself.
#pragma once

#include <string>

namespace zol {

// Notes which descriptors are open now. main calls it first thing, before the client opens any.
void noteGivenDescriptors();

// Whether `descriptor` was open when noteGivenDescriptors() ran; every descriptor counts as given
// when it never ran (a program that uses the library without the client's start).
bool wasGivenDescriptor(int descriptor);

// The descriptor a path names among this process's own open files (/dev/stdin, /dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N), or -1 for any other path. Opening such a path anew
// would give an emptied file in place of a redirected one, and cannot open a socket at all.
int descriptorNamed(const std::string& path);

}  // namespace zol

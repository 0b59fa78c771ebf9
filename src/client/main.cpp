// The vorlandix executable: prepares the environment and hands over to the command line.
#include "client/client.h"
#include "client/startup.h"
#include "files/given_descriptors.h"
#include "process/exit_signals.h"
#include "system/heap.h"

int main(int argc, char* argv[]) {
    // Before the client opens any descriptor of its own.
    zol::noteGivenDescriptors();
    zol::installExitSignals();
    zol::reserveHugePageHeap();
    zol::setupEnvironment();
    return zol::runClient(argc, argv);
}

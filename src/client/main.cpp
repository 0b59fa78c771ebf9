// The vorlandix executable: prepares the environment and hands over to the command line.
#include "client/client.h"
#include "client/startup.h"
#include "files/given_descriptors.h"
#include "process/child_keeper.h"
#include "process/exit_signals.h"
#include "system/heap.h"

int main(int argc, char* argv[]) {
    // Before the client opens any descriptor of its own.
    zol::noteGivenDescriptors();
    zol::installExitSignals();
    zol::reserveHugePageHeap();
    zol::setupEnvironment();
    const int status = zol::runClient(argc, argv);
    // No child is left by now: the keeper goes, reaped, so that none is left as a zombie.
    zol::stopChildKeeper();
    return status;
}

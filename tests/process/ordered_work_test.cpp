// Pieces made on helper threads arrive in their order, a failure stops the work, and a call
// that could never finish is refused.
#include "process/ordered_work.h"

#include "support/seam_observer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace {

// Pieces 0 to 199 joined as `use` gets them; later pieces are quicker to make, so they would
// finish first.
std::string joinedPieces(unsigned workers, std::size_t ahead) {
    std::string joined;
    zol::makeInOrder(
        200, workers, ahead,
        [](std::size_t i) {
            std::string piece;
            for (std::size_t j = 0; j < (200 - i) * 50; ++j) piece = std::to_string(i);
            return piece + ",";
        },
        [&](std::string&& piece) { joined += piece; });
    return joined;
}

std::string piecesInOrder() {
    std::string expected;
    for (int i = 0; i < 200; ++i) expected += std::to_string(i) + ",";
    return expected;
}

TEST(MakeInOrder, PiecesArriveInOrderWhateverThreadMadeThem) {
    for (const unsigned workers : {0u, 1u, 4u}) {
        for (const std::size_t ahead : {std::size_t{1}, std::size_t{3}, std::size_t{64}})
            EXPECT_EQ(joinedPieces(workers, ahead), piecesInOrder()) << workers << " workers, " << ahead << " ahead";
    }
}

// A system at its process limit refuses some or all of the threads: the pieces are the same,
// made by the threads it gave or by the calling thread.
TEST(MakeInOrder, RefusedThreadsLeaveTheWorkToTheOthersOrToTheCaller) {
    for (const std::size_t allowed : {0u, 2u}) {
        vxtest::RefusedThreads refused(allowed);
        EXPECT_EQ(joinedPieces(4, 3), piecesInOrder()) << allowed << " threads allowed";
        EXPECT_EQ(refused.refused(), 1u);  // no thread is asked for after a refusal
    }
}

TEST(MakeInOrder, AFailureStopsTheWorkAndIsRaised) {
    std::atomic<int> made{0};
    int used = 0;
    EXPECT_THROW(zol::makeInOrder(
                     1000, 3, 4,
                     [&](std::size_t i) {
                         ++made;
                         if (i == 10) throw std::runtime_error("piece 10");
                         return std::string("x");
                     },
                     [&](std::string&&) { ++used; }),
                 std::runtime_error);
    EXPECT_EQ(used, 10);
    EXPECT_LT(made.load(), 1000);
}

TEST(MakeInOrder, NothingMadeAheadIsRefused) {
    for (const unsigned workers : {0u, 2u}) {
        int used = 0;
        EXPECT_THROW(zol::makeInOrder(
                         5, workers, 0, [](std::size_t) { return std::string("x"); },
                         [&](std::string&&) { ++used; }),
                     std::invalid_argument);
        EXPECT_EQ(used, 0);
    }
}

}  // namespace

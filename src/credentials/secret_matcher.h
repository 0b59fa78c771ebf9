// Finds every secret of a set in a text in one pass, so that masking a text costs the same for
// one secret as for hundreds, and hides them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zol {

// Secrets shorter than this are hidden only where they stand as a whole word: as parts of other
// words they would blank letters in every message and hide nothing a guess would not find.
inline constexpr std::size_t kShortestSecret = 4;

class SecretMatcher {
public:
    SecretMatcher();
    // Empty secrets are passed over.
    explicit SecretMatcher(const std::vector<std::string>& secrets);

    // The text with every occurrence of a secret replaced by "********": a secret of
    // kShortestSecret characters or more wherever it stands, a shorter one where the characters
    // next to it are no letters, digits, '_', bytes of a multi-byte character nor characters the
    // secret holds. Occurrences that overlap or touch become one mask, so no piece of either
    // secret is left.
    std::string masked(std::string_view text) const;
    bool empty() const { return nodes_.size() == 1; }

private:
    // One state of the automaton: the secrets' common beginnings as a tree of bytes, each state
    // knowing the longest other state that ends its own text (`fallback`).
    struct Node {
        std::vector<std::pair<unsigned char, std::uint32_t>> next;  // sorted by byte
        std::uint32_t fallback = 0;
        std::uint32_t longest = 0;       // the longest long secret that ends this state's text
        std::uint8_t shortLengths = 0;   // bit n-1 for each short secret of n bytes that ends it
    };

    std::uint32_t child(std::uint32_t node, unsigned char byte) const;
    std::uint32_t step(std::uint32_t node, unsigned char byte) const;
    void insert(std::string_view secret);
    void link();

    std::vector<Node> nodes_;
    std::array<std::uint32_t, 256> rootNext_{};  // the root's children by byte, 0 for none
};

}  // namespace zol

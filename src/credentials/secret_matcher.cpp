// Masking many secrets in one pass over a text (an Aho-Corasick automaton).
#include "credentials/secret_matcher.h"

#include "credentials/url_credentials.h"

#include <algorithm>
#include <deque>

namespace zol {
namespace {

// Reads the secrets into a tree of bytes once, then finds them all in a text while walking it
// once. insert adds one secret at a time, and link must run after the last insert, since it sets
// the fallbacks that step follows when a byte does not continue the current path. masked drives
// the text through step, notes where hidden runs begin and end, and builds the result from those
// marks. State 0 is the root; as the number of a child it means there is none.
bool isWordByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

// A short secret at [begin, end) stands as a whole word: what is next to it could not belong to it.
bool standsAlone(std::string_view text, std::size_t begin, std::size_t end) {
    const std::string_view secret = text.substr(begin, end - begin);
    // With the secret "a-b", the text "a-b-c" keeps its match: the '-' behind it is no word byte,
    // but the secret holds one.
    const auto bounds = [secret](unsigned char c) { return !isWordByte(c) && secret.find(static_cast<char>(c)) == std::string_view::npos; };
    return (begin == 0 || bounds(static_cast<unsigned char>(text[begin - 1]))) &&
           (end == text.size() || bounds(static_cast<unsigned char>(text[end])));
}

}  // namespace

SecretMatcher::SecretMatcher() : nodes_(1) {}

SecretMatcher::SecretMatcher(const std::vector<std::string>& secrets) : nodes_(1) {
    for (const std::string& secret : secrets)
        if (!secret.empty()) insert(secret);
    link();
}

std::uint32_t SecretMatcher::child(std::uint32_t node, unsigned char byte) const {
    if (node == 0) return rootNext_[byte];
    const auto& next = nodes_[node].next;
    const auto found = std::lower_bound(next.begin(), next.end(), byte,
                                        [](const auto& entry, unsigned char wanted) { return entry.first < wanted; });
    return found != next.end() && found->first == byte ? found->second : 0;
}

// The state after `byte`: the longest state whose text ends the text read so far.
std::uint32_t SecretMatcher::step(std::uint32_t node, unsigned char byte) const {
    for (;;) {
        // At the root a 0 is the answer itself, which ends the loop. A fallback's text is shorter
        // than its state's, so the root is reached at last.
        if (const std::uint32_t next = child(node, byte); next != 0 || node == 0) return next;
        node = nodes_[node].fallback;
    }
}

void SecretMatcher::insert(std::string_view secret) {
    std::uint32_t node = 0;
    for (const char c : secret) {
        const auto byte = static_cast<unsigned char>(c);
        std::uint32_t next = child(node, byte);
        if (next == 0) {
            next = static_cast<std::uint32_t>(nodes_.size());
            nodes_.emplace_back();
            if (node == 0) {
                rootNext_[byte] = next;
            } else {
                // Taken only after emplace_back, which may move the nodes and would leave an
                // earlier reference dangling.
                auto& children = nodes_[node].next;
                // Inserting in place keeps the children sorted, as the binary search in child
                // needs.
                children.insert(std::lower_bound(children.begin(), children.end(), std::make_pair(byte, next)),
                                {byte, next});
            }
        }
        node = next;
    }
    // A secret of 3 bytes sets bit 2. An empty one would make size() - 1 wrap around, so the
    // constructor must keep it out.
    if (secret.size() >= kShortestSecret)
        nodes_[node].longest = static_cast<std::uint32_t>(secret.size());
    else
        nodes_[node].shortLengths |= static_cast<std::uint8_t>(1u << (secret.size() - 1));
}

// Breadth first, so that every state's fallback is settled before those of its children.
void SecretMatcher::link() {
    std::deque<std::uint32_t> queue;
    // The root's children keep fallback 0: step from the root would give each one itself, and step
    // would then loop forever.
    for (const std::uint32_t first : rootNext_)
        if (first != 0) queue.push_back(first);
    while (!queue.empty()) {
        const std::uint32_t node = queue.front();
        queue.pop_front();
        for (const auto& [byte, next] : nodes_[node].next) {
            const std::uint32_t fallback = step(nodes_[node].fallback, byte);
            Node& entry = nodes_[next];
            entry.fallback = fallback;
            // With "xabcde" and "abcd", the state for "xabcd" takes length 4 from its fallback.
            // The longest is enough, as it covers the shorter ones ending there; short secrets
            // keep a bit each because each must pass standsAlone by itself.
            entry.longest = std::max(entry.longest, nodes_[fallback].longest);
            entry.shortLengths |= nodes_[fallback].shortLengths;
            queue.push_back(next);
        }
    }
}

std::string SecretMatcher::masked(std::string_view text) const {
    if (empty()) return std::string(text);
    // +1 where a hidden run begins, -1 where it ends: marking costs the same however the
    // occurrences overlap.
    std::vector<int> edges;
    std::uint32_t node = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        node = step(node, static_cast<unsigned char>(text[at]));
        const Node& state = nodes_[node];
        if (state.longest == 0 && state.shortLengths == 0) continue;
        // The extra slot takes the -1 of a run that ends with the text.
        if (edges.empty()) edges.assign(text.size() + 1, 0);
        const std::size_t end = at + 1;
        if (state.longest != 0) {
            ++edges[end - state.longest];
            --edges[end];
        }
        for (std::size_t length = 1; length < kShortestSecret; ++length) {
            if (!(state.shortLengths & (1u << (length - 1))) || !standsAlone(text, end - length, end)) continue;
            ++edges[end - length];
            --edges[end];
        }
    }
    if (edges.empty()) return std::string(text);
    std::string result;
    result.reserve(text.size());
    int depth = 0;
    bool hiding = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // For "xabcde" with the secrets "abcd" and "bcde" the depth runs 0, 1, 2, 2, 2, 1, giving
        // "x********". Where two runs touch, -1 and +1 cancel out, so the mask is written once.
        depth += edges[at];
        if (depth == 0) {
            result += text[at];
        } else if (!hiding) {
            result += kSecretMask;
        }
        hiding = depth != 0;
    }
    return result;
}

}  // namespace zol

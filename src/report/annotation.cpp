// Annotations: construction and their comments.
#include "report/annotation.h"

#include "report/istring.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace zol::reporter {

struct Annotation::CommentIndex {
    // Positions among the children, keyed by labelAndTextHash; a hit is confirmed on the
    // child at that position, so the index never points at a deleted comment.
    std::unordered_multimap<std::uint64_t, std::size_t> positions;
    // How many of the annotation's children are in `comments`, from the first.
    std::size_t indexed = 0;
};

namespace {

// The same for labels that differ only in letter case, as label lookups are.
std::uint64_t labelAndTextHash(std::string_view label, std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : label)
        hash = (hash ^ static_cast<unsigned char>(ichar_traits::fold(c))) * 1099511628211ull;
    return hash ^ (std::hash<std::string_view>()(text) + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2));
}

}  // namespace

Annotation::Annotation(std::string name) : ReportObject(std::move(name)) {}

Annotation::~Annotation()
{
    children.clear();  // every child is deleted with its container, unlinking nothing
    comments.clear();
}

FileInfo Annotation::fileInfo() const
{
    return FileInfo{file, file_name, mime_type, link_file, gzipContent()};
}

const std::string& Annotation::gzipContent() const
{
    if (pending_content_) {
        content_ = pending_content_->take();
        pending_content_.reset();
    }
    return content_;
}

void Annotation::setGzipContent(std::string gzip)
{
    pending_content_.reset();
    content_ = std::move(gzip);
}

Comment* Annotation::addComment(std::string_view first, std::string_view second, std::string_view third)
{
    std::string label(first);
    label += ": ";
    label += second;
    label += third;
    return comments.add(label, false);
}

void Annotation::clearComments()
{
    comment_index_.reset();
    comments.clear();
}

const ReportObjects<Comment, true>::Entry* Annotation::findComments(std::string_view label) const
{
    return comments.find(label);
}

bool Annotation::hasComment(std::string_view label, std::string_view text) const
{
    label = label.substr(0, label.find('\0'));
    // Unnamed comments are keyed by the empty label, not by their names: those few are searched.
    if (label.empty() || comments.find("")) {
        const auto* entry = comments.find(label);
        return entry && std::any_of(entry->second.begin(), entry->second.end(),
                                    [&](const Comment* comment) { return comment->description == text; });
    }
    // Comments are only added between clears, which drop the index.
    if (!comment_index_ || comment_index_->indexed > children.size())
        comment_index_ = std::make_unique<CommentIndex>();
    CommentIndex& index = *comment_index_;
    for (; index.indexed < children.size(); ++index.indexed)
        if (const auto* comment = dynamic_cast<const Comment*>(children[index.indexed]))
            index.positions.emplace(labelAndTextHash(comment->name, comment->description), index.indexed);
    const auto [first, last] = index.positions.equal_range(labelAndTextHash(label, text));
    return std::any_of(first, last, [&](const auto& entry) {
        const ReportObject* comment = children[entry.second];
        return comment->description == text && iequals(comment->name, label);
    });
}

}  // namespace zol::reporter

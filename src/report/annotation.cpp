// Annotations: construction and their comments.
#include "report/annotation.h"

#include <algorithm>

namespace zol::reporter {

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
    comments.clear();
}

const ReportObjects<Comment, true>::Entry* Annotation::findComments(std::string_view label) const
{
    return comments.find(label);
}

bool Annotation::hasComment(std::string_view label, std::string_view text) const
{
    const auto* entry = comments.find(label);
    return entry && std::any_of(entry->second.begin(), entry->second.end(),
                                [&](const Comment* comment) { return comment->description == text; });
}

}  // namespace zol::reporter

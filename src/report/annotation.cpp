// Annotations: construction and their comments.
#include "report/annotation.h"

namespace zol::reporter {

Annotation::Annotation(std::string name) : ReportObject(std::move(name)) {}

Annotation::~Annotation()
{
    children.clear();  // every child is deleted with its container, unlinking nothing
    comments.clear();
}

FileInfo Annotation::fileInfo() const
{
    return FileInfo{file, file_name, mime_type, link_file, content};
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

}  // namespace zol::reporter

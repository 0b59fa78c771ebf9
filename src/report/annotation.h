// A note on a suite or case, usually with an attached file, and with comments.
#pragma once

#include "report/comment.h"
#include "report/content_compression.h"
#include "report/file_info.h"
#include "report/issue_counts.h"
#include "report/report_object.h"
#include "report/report_objects.h"
#include "report/words.h"

#include <memory>
#include <string>
#include <string_view>

namespace zol::reporter {

class Annotation : public ReportObject {
public:
    static constexpr const char* kClassName = "Annotation";
    using Container = ReportObjects<Annotation, true>;

    explicit Annotation(std::string name);
    ~Annotation() override;

    AnnotationLevel level = AnnotationLevel::info;
    // "file://" address of a local file, or an http(s) URL; empty when there is no file.
    std::string file;
    std::string file_name;
    std::string mime_type;
    // The file is only linked: no content is fetched or kept.
    bool link_file = false;
    ReportObjects<Comment, true> comments{this};

    // Takes the record's facts and completes them: absolute "file://" address, shown name,
    // content (read or fetched and compressed) and MIME type. A file that cannot be read
    // leaves its error text as "text/plain" content instead of failing.
    void setFile(const FileInfo& info);
    // The five file facts, as setFile takes them.
    FileInfo fileInfo() const;
    // The text becomes the content (compressed); no file, no file name, not a link.
    void setContent(std::string_view text, const std::string& mime_type);
    // The text becomes "text/plain" content; every [[ATTACHMENT|path|title]] in it adds one
    // annotation with that file to `container`.
    void setTextWithAttachments(std::string_view text, Container& container);
    // A comment labelled "<first>: <second><third>", with an empty text for the caller to fill.
    Comment* addComment(std::string_view first, std::string_view second, std::string_view third);
    void clearComments();
    // One static-analysis issue as a CSV-row comment; an identical issue is not added twice.
    // Raises the annotation's level to the issue's.
    void addIssue(AnnotationLevel level, std::string_view line, std::string_view column, std::string_view category,
                  std::string_view rule, std::string_view message);
    // True when the annotation carries content (also while it is still being compressed).
    bool hasContent() const { return pending_content_ != nullptr || !content_.empty(); }
    // The attached bytes as one gzip stream, waiting for a compression still under way;
    // empty for a link or an empty file.
    const std::string& gzipContent() const;
    // Sets the content to bytes already compressed (one gzip stream).
    void setGzipContent(std::string gzip);
    // The comments of that label (letter case not counting), or null.
    const ReportObjects<Comment, true>::Entry* findComments(std::string_view label) const;
    // True when a comment of that label (letter case not counting) has exactly that text.
    // Looked up in an index of the comments, so checking every new issue stays linear.
    bool hasComment(std::string_view label, std::string_view text) const;
    // Turns the issue comments into "text/csv" content, deletes them and returns their counts.
    IssueCounts issuesToCsv();

private:
    // The content is read only through gzipContent(), so a text still being compressed is
    // never seen empty.
    mutable std::string content_;
    // The text given to setContent while a worker compresses it; moved into `content_` when
    // first read.
    mutable std::shared_ptr<PendingContent> pending_content_;
    // The comments by label and text, made on the first hasComment and brought up to date by
    // each later one; dropped when the comments are cleared.
    struct CommentIndex;
    mutable std::unique_ptr<CommentIndex> comment_index_;
};

}  // namespace zol::reporter

// What an annotation carries: an attached file (read, fetched or linked), a text, further
// attachments named inside a text, and static-analysis issues turned into CSV content.
#include "report/annotation.h"

#include "credentials/run_secrets.h"
#include "credentials/url_credentials.h"
#include "files/file_descriptor.h"
#include "net/mime.h"
#include "report/attachment_fetch.h"
#include "report/attachment_markup.h"
#include "report/gzip.h"
#include "system/error.h"
#include "system/paths.h"
#include "system/text.h"

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace zol::reporter {
namespace {

constexpr const char* kFileNotFound = "The system cannot find the file specified.";

std::string lastElement(std::string_view path)
{
    const auto slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string extensionOf(std::string_view name)
{
    const auto dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

// file:///a/b gives /a/b; file://server/x gives //server/x.
std::string localPathOf(std::string_view address)
{
    address.remove_prefix(std::strlen("file:"));
    if (address.starts_with("///"))
        address.remove_prefix(2);
    return std::string(address);
}

// A local path as a "file://" address of its absolute, lexically normal form.
std::string fileAddress(const std::string& path)
{
    std::string normal = boost::filesystem::path(absolutePath(path)).lexically_normal().string();
    if (!normal.starts_with("//"))
        normal.insert(0, "//");
    return "file:" + normal;
}

// Compresses a local regular file into `content` in blocks of 4096 bytes. A FIFO, device or
// folder is refused without being read, so a path inside a report can never block the client.
void readLocalFile(const std::string& path, std::string& content)
{
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            throw ErrorBase("%s", kFileNotFound);
        throw ErrorBase("Unable to open the file: %s", std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        throw ErrorBase("Unable to inspect the file: %s", std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        throw ErrorBase("%s", "The specified path is not a regular file.");
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);

    GzipWriter writer(content);
    char block[4096];
    for (;;) {
        const ssize_t count = ::read(file.get(), block, sizeof block);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            throw ErrorBase("Unable to read the file: %s", std::strerror(errno));
        }
        if (count == 0)
            break;
        writer.write(block, static_cast<std::size_t>(count));
    }
    writer.finish();
}

// Fills `content` from the address (and `mime_type` from an answer). A failure never reaches
// the caller: the content then shows the reason as "text/plain".
void fetchContent(const std::string& address, std::string& content, std::string& mime_type)
{
    content.clear();
    if (address.empty())
        return;
    try {
        if (address.starts_with("file://")) {
            readLocalFile(localPathOf(address), content);
        } else if (isWebAddress(address)) {
            GzipWriter writer(content);
            const AttachmentAnswer answer = fetchAttachment(address, writer.stream());
            writer.finish();
            if (answer.status != 200)
                throw ErrorBase("HTTP GET failed: [%d]", static_cast<int>(answer.status));
            mime_type = answer.content_type;
        } else {
            throw ErrorBase("%s", "Unknown URL type.");
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        // The reason is uploaded with the report: no secret of the run may be in it.
        content = gzipCompress(shownText(error.what()));
        mime_type = "text/plain";
    }
}

void findMimeType(Annotation& annotation)
{
    annotation.mime_type.clear();
    if (annotation.file.empty())
        return;
    if (annotation.file.starts_with("file://"))
        annotation.mime_type = guessMimeType(extensionOf(annotation.file_name), localPathOf(annotation.file));
    else
        annotation.mime_type = "application/octet-stream";
}

// A field of an issue's CSV row: commas, double quotation marks and line breaks would split
// the row or the file, so they become ";", "'" and blanks.
std::string csvField(std::string_view text)
{
    std::string field(text);
    for (char& c : field) {
        if (c == ',')
            c = ';';
        else if (c == '"')
            c = '\'';
        else if (c == '\n' || c == '\r')
            c = ' ';
    }
    return field;
}

}  // namespace

void Annotation::setFile(const FileInfo& info)
{
    const std::string_view given = trimmed(info.file);
    file = std::string(given);
    if (!file.empty() && file.find("://") == std::string::npos)
        file = fileAddress(file);
    file_name = info.file_name.empty() ? lastElement(shownLocation(given)) : info.file_name;
    mime_type = info.mime_type;
    link_file = info.link_file;
    pending_content_.reset();
    content_ = info.content;
    if (!link_file && content_.empty())
        fetchContent(file, content_, mime_type);
    // The credentials of an address serve the fetch only; the report never holds them.
    file = withoutUrlCredentials(file);
    if (mime_type.empty())
        findMimeType(*this);
}

void Annotation::setContent(std::string_view text, const std::string& type)
{
    pending_content_ = compressLater(text);
    if (pending_content_)
        content_.clear();
    else
        content_ = gzipCompress(text);
    file.clear();
    file_name.clear();
    mime_type = type;
    link_file = false;
}

void Annotation::setTextWithAttachments(std::string_view text, Container& container)
{
    setContent(text, "text/plain");
    AttachmentMarkups markups(text);
    for (AttachmentMarkup markup; markups.next(markup);) {
        const std::string path(markup.path);
        const std::string title(markup.title);
        Annotation* attachment = container.add(lastElement(path), false);
        boost::system::error_code error;
        const auto status = boost::filesystem::status(path, error);
        if (status.type() == boost::filesystem::file_not_found) {
            attachment->description = "The system cannot find the path specified: \"" + path + "\"";
            attachment->level = AnnotationLevel::warn;
            continue;
        }
        FileInfo info;
        info.file = path;
        attachment->setFile(info);
        attachment->description = title.empty() ? path : title;
    }
}

void Annotation::addIssue(AnnotationLevel issue_level, std::string_view line, std::string_view column,
                          std::string_view category, std::string_view rule, std::string_view message)
{
    const char severity = issue_level > AnnotationLevel::warn ? 'h' : issue_level == AnnotationLevel::warn ? 'm' : 'l';
    const std::string lineText = csvField(line);
    std::string label(1, severity);
    if (lineText.size() < 4)
        label.append(4 - lineText.size(), '0');
    label += lineText;

    std::string row = lineText + "," + csvField(column) + "," + severity + "," + csvField(rule) + ",";
    if (!category.empty())
        row += "[" + csvField(category) + "] ";
    row += csvField(message);

    if (hasComment(label, row))
        return;
    comments.add(label, false)->description = std::move(row);
    if (issue_level > level)
        level = issue_level;
}

IssueCounts Annotation::issuesToCsv()
{
    IssueCounts counts;
    if (comments.empty())
        return counts;
    std::string csv;
    for (const auto& entry : comments) {
        for (const Comment* comment : entry.second) {
            const char severity = comment->name.empty() ? '\0' : comment->name.front();
            if (severity == 'h')
                ++counts.high;
            else if (severity == 'm')
                ++counts.medium;
            else
                ++counts.low;
            csv += comment->description;
            csv += '\n';
        }
    }
    setContent(csv, "text/csv");
    clearComments();
    return counts;
}

}  // namespace zol::reporter

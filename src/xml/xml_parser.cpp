// The SAX2 handler that fills the element tree, and the hardened reader set-up around it.
#include "xml/xml_parser.h"

#include "files/file_descriptor.h"
#include "process/helper_thread.h"
#include "system/error.h"
#include "xml/xml_text.h"

#include <boost/unordered/unordered_flat_map.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

namespace zol {
namespace {

// Entity references a document may expand in all. The library spends tens of microseconds on
// each expansion, so this keeps an entity bomb well under a second; report producers declare
// no entities of their own (the predefined ones and character references do not count).
constexpr XMLSize_t kEntityExpansionLimit = 2000;
// Bytes of text the tree may hold beyond twice the input size. Without entities the text can
// never exceed that (Latin-1 doubles at most), so only a document that grows through entity
// expansion (a few large entities referenced many times) reaches it.
constexpr std::size_t kExpansionAllowance = 16 * 1024 * 1024;
// The input size assumed for a stream whose size is not known in advance.
constexpr std::size_t kUnknownSize = std::size_t{1} << 30;
// Characters encoded into the text region at a time.
constexpr std::size_t kSlice = 64 * 1024;
// Inputs from this size on get their text region in huge pages.
constexpr std::size_t kHugePagesFrom = 4 * 1024 * 1024;

std::string positionText(XMLFileLoc line, XMLFileLoc column) {
    if (line == 0) return {};
    return " at line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Reads a file that is already open; the descriptor stays owned by the caller.
class DescriptorStream : public xercesc::BinInputStream {
public:
    explicit DescriptorStream(int fd) : fd_(fd) {}
    XMLFilePos curPos() const override { return position_; }
    XMLSize_t readBytes(XMLByte* const buffer, const XMLSize_t size) override {
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, size);
            if (got >= 0) {
                position_ += static_cast<XMLFilePos>(got);
                return static_cast<XMLSize_t>(got);
            }
            if (errno != EINTR) throw ErrorBase("Failed to read XML document: %s", std::strerror(errno));
        }
    }
    const XMLCh* getContentType() const override { return nullptr; }

private:
    int fd_;
    XMLFilePos position_ = 0;
};

class DescriptorSource : public xercesc::InputSource {
public:
    DescriptorSource(int fd, const std::string& path) : fd_(fd) {
        setSystemId(toXmlChars(path.c_str()).data());
    }
    xercesc::BinInputStream* makeStream() const override { return new DescriptorStream(fd_); }

private:
    int fd_;
};

struct U16Hash {
    std::size_t operator()(std::u16string_view text) const {
        return std::hash<std::u16string_view>()(text);
    }
};

}  // namespace

// A reader that caught up with the parser is woken once the parser is this far ahead again
// (in children of the root or in elements, whichever comes first), not for every child.
constexpr std::size_t kChildrenPerWakeUp = 32;
constexpr std::size_t kElementsPerWakeUp = 4096;

// What a parse on its own thread has built so far, for the thread reading the tree.
struct XmlParseProgress {
    std::mutex mutex;
    std::condition_variable changed;
    const XmlElement* root = nullptr;  // set once the root's start tag is read
    std::size_t closed_children = 0;   // the root's children complete so far
    std::size_t elements = 0;          // elements started when the last child closed
    // A waiting reader is woken once `wake_after` children are complete and either `wake_at`
    // children are or `wake_elements` elements have been read (0: the reader does not wait).
    std::size_t wake_after = 0;
    std::size_t wake_at = 0;
    std::size_t wake_elements = 0;
    bool finished = false;             // the parse has ended, well or not
    std::exception_ptr failure;
    std::atomic<bool> stop{false};     // the reader is gone: end the parse early
    std::thread thread;
};

// Turns the reader's events into the tree: elements are linked as they open, every piece of
// character data is appended to the document's one text run, and each element records the
// slice of that run its subtree covers.
class XmlTreeBuilder : public xercesc::DefaultHandler {
public:
    XmlTreeBuilder(XmlDocument& document, std::size_t input_size, XmlParseProgress* progress = nullptr)
        : document_(document), progress_(progress), text_budget_(2 * input_size + kExpansionAllowance) {
        document_.text_ = MappedRegion(text_budget_ + 3 * kSlice, input_size >= kHugePagesFrom);
    }

    void setDocumentLocator(const xercesc::Locator* const locator) override { locator_ = locator; }

    void startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                      const xercesc::Attributes& attributes) override {
        if (open_.size() >= kMaxXmlDepth)
            throw ErrorBase("XML error%s: elements are nested more than %zu levels deep", here().c_str(),
                            kMaxXmlDepth);
        if (progress_ != nullptr && progress_->stop.load(std::memory_order_relaxed))
            throw ErrorBase("XML reading stopped");
        flushSurrogate();
        // Each child of the root starts a part: what the reader is done with goes back by parts.
        if (open_.size() == 1) setPart(++part_);
        ++elements_;
        XmlElement* element = document_.elements_.allocate(1);
        element->name_ = intern(qname).name;
        const XMLSize_t count = attributes.getLength();
        if (count > 0) {
            XmlAttribute* run = document_.attributes_.allocate(count);
            for (XMLSize_t i = 0; i < count; ++i) {
                Name& name = intern(attributes.getQName(i));
                run[i] = XmlAttribute{name.name, storeValue(attributes.getValue(i), name)};
            }
            element->attributes_ = run;
            element->attribute_count_ = static_cast<std::uint32_t>(count);
        }
        element->text_ = textEnd();
        if (open_.empty()) {
            document_.root_ = element;
        } else {
            Open& parent = open_.back();
            if (parent.last_child)
                parent.last_child->next_sibling_ = element;
            else
                parent.element->first_child_ = element;
            parent.last_child = element;
        }
        open_.push_back(Open{element, nullptr});
        if (open_.size() == 1 && progress_ != nullptr) {
            std::lock_guard lock(progress_->mutex);
            progress_->root = element;
            progress_->changed.notify_all();
        }
    }

    void endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {
        flushSurrogate();
        XmlElement* element = open_.back().element;
        element->text_length_ = static_cast<std::size_t>(textEnd() - element->text_);
        if (open_.size() == 2 && progress_ != nullptr) {
            std::lock_guard lock(progress_->mutex);
            ++progress_->closed_children;
            progress_->elements = elements_;
            if (progress_->wake_after != 0 && progress_->closed_children >= progress_->wake_after &&
                (progress_->closed_children >= progress_->wake_at || elements_ >= progress_->wake_elements)) {
                progress_->wake_after = 0;
                progress_->changed.notify_all();
            }
        }
        open_.pop_back();
    }

    void characters(const XMLCh* const chars, const XMLSize_t length) override {
        const XMLCh* text = chars;
        std::size_t count = length;
        if (count == 0) return;
        if (pending_high_ != 0) {  // a surrogate pair split between two pieces
            if (isLowSurrogate(text[0])) {
                const XMLCh pair[2] = {pending_high_, text[0]};
                pending_high_ = 0;
                appendText(pair, 2);
                ++text;
                --count;
            } else {
                flushSurrogate();
            }
        }
        if (count > 0 && isHighSurrogate(text[count - 1])) {
            pending_high_ = text[count - 1];
            --count;
        }
        appendText(text, count);
    }

    void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t length) override {
        characters(chars, length);
    }

    void startCDATA() override {
        flushSurrogate();
        cdata_start_ = document_.text_size_;
    }

    void endCDATA() override {
        flushSurrogate();
        if (open_.empty()) return;
        XmlElement* element = open_.back().element;
        const std::size_t offset = cdata_start_ - static_cast<std::size_t>(element->text_ - document_.text_.data());
        const std::size_t length = document_.text_size_ - cdata_start_;
        if (element->has_cdata_ || offset > UINT32_MAX || length > UINT32_MAX) return;
        element->has_cdata_ = true;
        element->cdata_offset_ = static_cast<std::uint32_t>(offset);
        element->cdata_length_ = static_cast<std::uint32_t>(length);
    }

    void fatalError(const xercesc::SAXParseException& error) override {
        throw ErrorBase("XML error%s: %s",
                        positionText(error.getLineNumber(), error.getColumnNumber()).c_str(),
                        xmlToUtf8(error.getMessage()).c_str());
    }
    // Validation is off, so errors of this kind only concern declarations; like warnings they
    // do not stop the reading.
    void error(const xercesc::SAXParseException&) override {}
    void warning(const xercesc::SAXParseException&) override {}

    void finish() { flushSurrogate(); }

private:
    struct Open {
        XmlElement* element;
        XmlElement* last_child;
    };

    // An interned name, and the last value stored for an attribute of that name: reports
    // repeat values such as class names and file paths in attribute after attribute.
    struct Name {
        const std::string* name;
        const char* last_value = nullptr;
        std::size_t last_length = 0;
        BlockId last_block = 0;  // the block of the values that holds `last_value`
    };

    Name& intern(const XMLCh* name) {
        const std::u16string_view key(name);
        auto found = names_.find(key);
        if (found != names_.end()) return *found->second;
        keys_.push_back(std::make_unique<std::u16string>(key));
        document_.names_.push_back(std::make_unique<std::string>(xmlToUtf8(name, key.size())));
        entries_.push_back(std::make_unique<Name>(Name{document_.names_.back().get()}));
        names_.emplace(*keys_.back(), entries_.back().get());
        return *entries_.back();
    }

    const char* storeValue(const XMLCh* value, Name& name) {
        const std::size_t length = std::char_traits<XMLCh>::length(value);
        char* out = document_.values_.allocate(3 * length + 1);
        const std::size_t written = encodeUtf8(value, length, out);
        // A value is shared only within the block being filled: the blocks of the parts a
        // reader is done with may be gone, and the one being filled never is.
        if (name.last_value != nullptr && name.last_block == document_.values_.currentBlock() &&
            written == name.last_length && std::memcmp(out, name.last_value, written) == 0) {
            document_.values_.shrinkLast(3 * length + 1);
            document_.values_.touchCurrentBlock();
            return name.last_value;
        }
        out[written] = '\0';
        document_.values_.shrinkLast(3 * length - written);
        charge(written);
        name.last_value = out;
        name.last_length = written;
        name.last_block = document_.values_.currentBlock();
        return out;
    }

    char* textEnd() const { return document_.text_.data() + document_.text_size_; }

    void setPart(std::size_t part) {
        document_.elements_.setPart(part);
        document_.attributes_.setPart(part);
        document_.values_.setPart(part);
    }

    // Appends in slices, each checked against the budget, so the reserved text region (budget
    // plus one slice) can never overflow.
    void appendText(const XMLCh* text, std::size_t count) {
        while (count > 0) {
            std::size_t slice = std::min(count, kSlice);
            if (slice < count && isHighSurrogate(text[slice - 1])) --slice;  // keep pairs whole
            const std::size_t written = encodeUtf8(text, slice, textEnd());
            document_.text_size_ += written;
            charge(written);
            text += slice;
            count -= slice;
        }
    }

    void flushSurrogate() {
        if (pending_high_ == 0) return;
        pending_high_ = 0;
        const XMLCh blank = u' ';
        appendText(&blank, 1);
    }

    void charge(std::size_t bytes) {
        stored_ += bytes;
        if (stored_ <= text_budget_) return;
        throw ErrorBase("XML error%s: entity expansion makes the document too large", here().c_str());
    }

    // The reader's position, for errors raised by the handler itself.
    std::string here() const {
        return locator_ ? positionText(locator_->getLineNumber(), locator_->getColumnNumber()) : std::string();
    }

    XmlDocument& document_;
    XmlParseProgress* progress_;
    std::size_t part_ = 0;  // the root's child being read (the root itself is part 0)
    std::size_t elements_ = 0;
    const xercesc::Locator* locator_ = nullptr;
    std::vector<Open> open_;
    std::vector<std::unique_ptr<std::u16string>> keys_;
    std::vector<std::unique_ptr<Name>> entries_;
    boost::unordered_flat_map<std::u16string_view, Name*, U16Hash> names_;
    std::size_t cdata_start_ = 0;
    XMLCh pending_high_ = 0;
    std::size_t stored_ = 0;
    std::size_t text_budget_;
};

namespace {

// Reads the source into `document`; with `progress`, reports how far it has come.
void parseInto(XmlDocument& document, const xercesc::InputSource& source, std::size_t size,
               XmlParseProgress* progress) {
    XmlTreeBuilder builder(document, size, progress);
    std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
    using xercesc::XMLUni;
    reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
    reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
    reader->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, true);  // keep xmlns attributes
    reader->setFeature(XMLUni::fgXercesSchema, false);
    reader->setFeature(XMLUni::fgXercesLoadSchema, false);
    reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    xercesc::SecurityManager security;
    security.setEntityExpansionLimit(kEntityExpansionLimit);
    reader->setProperty(XMLUni::fgXercesSecurityManager, &security);
    reader->setContentHandler(&builder);
    reader->setLexicalHandler(&builder);
    reader->setErrorHandler(&builder);
    try {
        reader->parse(source);
    } catch (const xercesc::SAXParseException& error) {
        builder.fatalError(error);
    } catch (const xercesc::XMLException& error) {
        throw ErrorBase("XML error: %s", xmlToUtf8(error.getMessage()).c_str());
    } catch (const xercesc::SAXException& error) {
        throw ErrorBase("XML error: %s", xmlToUtf8(error.getMessage()).c_str());
    }
    if (document.root() == nullptr) throw ErrorBase("Missing XML document element.");
    builder.finish();
}

std::unique_ptr<XmlDocument> parseSource(const xercesc::InputSource& source, std::size_t size) {
    initializeXmlPlatform();
    auto document = std::make_unique<XmlDocument>();
    parseInto(*document, source, size, nullptr);
    return document;
}

// The open file and its size, as the parser takes them.
struct OpenedXmlFile {
    FileDescriptor file;
    std::size_t size;
};

OpenedXmlFile openXmlFile(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0)
        throw ErrorBase("Failed to load XML document.");
    // A pipe (a report unpacked on the fly) tells no size; it is treated as a large file.
    const std::size_t size = S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) : kUnknownSize;
    return OpenedXmlFile{std::move(file), size};
}

}  // namespace

std::unique_ptr<XmlDocument> parseXmlFile(const std::string& path) {
    initializeXmlPlatform();
    const OpenedXmlFile opened = openXmlFile(path);
    return parseSource(DescriptorSource(opened.file.get(), path), opened.size);
}

XmlBackgroundParse::XmlBackgroundParse(const std::string& path)
    : document_(std::make_unique<XmlDocument>()), progress_(std::make_unique<XmlParseProgress>()) {
    // The library is set up here, on the calling thread, before the parsing thread uses it.
    initializeXmlPlatform();
    auto opened = std::make_shared<OpenedXmlFile>(openXmlFile(path));
    XmlParseProgress* progress = progress_.get();
    XmlDocument* document = document_.get();
    const auto parse = [progress, document, opened, path] {
        std::exception_ptr failure;
        try {
            parseInto(*document, DescriptorSource(opened->file.get(), path), opened->size, progress);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(progress->mutex);
        progress->failure = failure;
        progress->finished = true;
        progress->changed.notify_all();
    };
    std::optional<std::thread> thread = startHelperThread(parse);
    // Without a thread of its own the file is parsed here, whole, before it is read.
    if (thread) progress->thread = std::move(*thread);
    else parse();
}

XmlBackgroundParse::~XmlBackgroundParse() {
    if (!progress_ || !progress_->thread.joinable()) return;
    progress_->stop.store(true, std::memory_order_relaxed);
    progress_->thread.join();
}

const XmlElement& XmlBackgroundParse::root() {
    std::unique_lock lock(progress_->mutex);
    progress_->changed.wait(lock, [&] { return progress_->root != nullptr || progress_->finished; });
    if (progress_->root == nullptr) {
        if (progress_->failure) std::rethrow_exception(progress_->failure);
        throw ErrorBase("Missing XML document element.");
    }
    return *progress_->root;
}

const XmlElement* XmlBackgroundParse::nextRootChild(const XmlElement* previous) {
    // The reader asks for the children in order, so the one after `previous` is complete once
    // one more child than those handed out so far has closed.
    std::unique_lock lock(progress_->mutex);
    const std::size_t wanted = handed_out_ + 1;
    if (progress_->closed_children < wanted && !progress_->finished) {
        // A reader that caught up sleeps until the parser is some children ahead again: waking
        // it for every child cost more than reading the child.
        progress_->wake_after = wanted;
        progress_->wake_at = wanted + kChildrenPerWakeUp - 1;
        progress_->wake_elements = progress_->elements + kElementsPerWakeUp;
        progress_->changed.wait(lock, [&] { return progress_->wake_after == 0 || progress_->finished; });
        progress_->wake_after = 0;
    }
    if (progress_->closed_children < wanted) {
        if (progress_->failure) std::rethrow_exception(progress_->failure);
        return nullptr;
    }
    handed_out_ = wanted;
    return previous != nullptr ? previous->nextSibling() : progress_->root->firstChild();
}

std::size_t XmlBackgroundParse::releasableRootChildren() {
    std::lock_guard lock(progress_->mutex);
    if (progress_->finished || progress_->closed_children == 0) return progress_->closed_children;
    return progress_->closed_children - 1;
}

std::unique_ptr<XmlDocument> XmlBackgroundParse::finish() {
    {
        std::unique_lock lock(progress_->mutex);
        progress_->changed.wait(lock, [&] { return progress_->finished; });
    }
    if (progress_->thread.joinable()) progress_->thread.join();
    if (progress_->failure) std::rethrow_exception(progress_->failure);
    return std::move(document_);
}

std::unique_ptr<XmlDocument> parseXmlText(std::string_view text) {
    initializeXmlPlatform();
    const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(),
                                            "memory");
    return parseSource(source, text.size());
}

}  // namespace zol

#include "xmlfile/XmlFile.h"

#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "xmlfile/XmlName.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zantor::xml {

namespace {

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_pi;

std::string ParseFailure(const pugi::xml_parse_result& result) {
    return std::string(result.description()) + " at byte " + std::to_string(result.offset);
}

} // namespace

std::string ReadingError(const std::filesystem::path& file, std::string_view reason) {
    return FormatMessage("Error in reading file \"%s\". %s", {file.string(), reason});
}

namespace {

// A whole file read into memory a pugixml document can take over, with the zero after it that
// pugixml's own copy would add.
struct FileBuffer {
    char* data = nullptr;
    std::size_t size = 0;
    FileBuffer() = default;
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;
    ~FileBuffer() {
        if (data) pugi::get_memory_deallocation_function()(data);
    }
    // Hands the bytes to the document, which parses them where they lie and frees them.
    pugi::xml_parse_result ParseInto(pugi::xml_document& doc) {
        char* owned = std::exchange(data, nullptr);
        return doc.load_buffer_inplace_own(owned, size + 1, kParseOptions, pugi::encoding_auto);
    }
};

// Reads size bytes from fd into into, which holds one more, and puts a zero after them; false when the
// file cannot be read or is not size bytes long now. Closes fd.
bool ReadExactly(int fd, char* into, std::size_t size) {
    std::size_t used = 0;
    bool ok = into != nullptr;
    // Up to one byte more than the length, so a file that grew is seen.
    while (ok && used <= size) {
        const ssize_t n = ::read(fd, into + used, size + 1 - used);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!ok || used != size) return false;
    into[size] = 0;
    return true;
}

// False when the file cannot be read so or changed its length while being read. Files of fewer than
// four bytes go the other way, as pugixml guesses the encoding from the first four.
bool ReadWhole(const std::filesystem::path& path, FileBuffer& buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 4) {
        ::close(fd);
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    buffer.data = static_cast<char*>(pugi::get_memory_allocation_function()(size + 1));
    buffer.size = size;
    return ReadExactly(fd, buffer.data, size);
}

// The file parsed where it was read instead of read into a string and copied once more.
bool LoadInPlace(pugi::xml_document& doc, const std::filesystem::path& path, pugi::xml_parse_result& result) {
    FileBuffer buffer;
    if (!ReadWhole(path, buffer)) return false;
    result = buffer.ParseInto(doc);
    return true;
}

} // namespace

void Load(pugi::xml_document& doc, const std::filesystem::path& path) {
    pugi::xml_parse_result result;
    if (!LoadInPlace(doc, path, result)) {
        std::string bytes = ReadFileBytes(path);
        result = doc.load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_auto);
    }
    if (!result) throw AppError(ReadingError(path, ParseFailure(result)));
}

void LoadFromText(pugi::xml_document& doc, std::string_view text) {
    pugi::xml_parse_result result =
        doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
    if (!result) throw AppError("The XML text is not well-formed: " + ParseFailure(result));
}

namespace {

[[noreturn]] void Unwritable(const std::string& what) {
    throw AppError("The XML file cannot be written: " + what + ".");
}

// Where a text stands, said only when it cannot be written: a save checks every text of the document.
using Where = std::function<std::string()>;

void CheckCarried(std::string_view text, const Where& where) {
    if (const std::optional<Uncarried> found = FindUncarried(text))
        Unwritable(where() + " holds " + found->name + ", which XML 1.0 cannot carry");
}

void CheckName(const char* name, const char* kind) {
    if (!IsName(name)) Unwritable(std::string(kind) + " name \"" + name + "\" is not a valid XML name");
}

// pugixml writes what it is given; a parser refuses a file with a control character (pugixml writes
// it as a character reference such as &#01;) or a broken name, so nothing of that kind leaves here.
void CheckWritable(const pugi::xml_document& doc) {
    pugi::xml_node node = doc.first_child();
    while (node) {
        const auto element = [&node] { return std::string("<") + node.parent().name() + ">"; };
        switch (node.type()) {
        case pugi::node_element:
        case pugi::node_declaration:
            CheckName(node.name(), "the element");
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
                CheckName(a.name(), "the attribute");
                CheckCarried(a.value(), [&] {
                    return std::string("the attribute \"") + a.name() + "\" of element <" + node.name() + ">";
                });
            }
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            CheckCarried(node.value(), [&] { return "the text of element " + element(); });
            break;
        case pugi::node_comment:
            CheckCarried(node.value(), [&] { return "a comment in element " + element(); });
            if (std::string_view(node.value()).find("--") != std::string_view::npos ||
                std::string_view(node.value()).ends_with("-"))
                Unwritable("a comment in element " + element() + " holds \"--\" or ends with \"-\"");
            break;
        case pugi::node_pi:
            CheckName(node.name(), "the processing instruction");
            CheckCarried(node.value(),
                         [&] { return std::string("the processing instruction ") + node.name(); });
            if (std::string_view(node.value()).find("?>") != std::string_view::npos)
                Unwritable(std::string("the processing instruction ") + node.name() + " holds \"?>\"");
            break;
        default:
            Unwritable("it holds a document type declaration");
        }
        // Walked along the node links, so no nesting depth can exhaust the stack.
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling())
            node = node.parent();
        if (node) node = node.next_sibling();
    }
}

} // namespace

std::string Serialize(const pugi::xml_document& doc) {
    CheckWritable(doc);
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(out).str();
}

void Save(const pugi::xml_document& doc, const std::filesystem::path& path) {
    WriteFileAtomic(path, Serialize(doc));
}

std::string Text(pugi::xml_node node) {
    if (node.type() != pugi::node_element) return node.value();
    // Walked along the node links rather than by recursion, so no nesting depth can exhaust the stack.
    std::string out;
    pugi::xml_node n = node.first_child();
    while (n) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            out += n.value();
        } else if (n.type() == pugi::node_element && n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (!n.next_sibling()) {
            n = n.parent();
            if (n == node) return out;
        }
        n = n.next_sibling();
    }
    return out;
}

namespace {

template <class Root, class Body>
ReadResult RunBody(const std::filesystem::path& path, Root root, const Body& body) {
    try {
        if (!root) throw AppError("The document has no root element");
        body(root);
    } catch (const std::exception& e) {
        return {ReadOutcome::Failed, ReadingError(path, e.what())};
    }
    return {};
}

} // namespace

ReadResult ReadFile(const std::filesystem::path& path, const std::function<void(pugi::xml_node root)>& body) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {ReadOutcome::NotFound, {}};
    pugi::xml_document doc;
    try {
        Load(doc, path);
    } catch (const std::exception& e) {
        return {ReadOutcome::Failed, e.what()};
    }
    return RunBody(path, doc.document_element(), body);
}

namespace {

// Storage a thread reads its table files into, kept between reads like the scan's records.
struct KeptBytes {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
};

// Reads the file into the kept storage with a zero after it, when the storage can hold it; false when it
// cannot, or the file cannot be read so or changed its length meanwhile. Storage too small is made large
// enough for the next read but not used now: memory the process has not touched yet costs more to fill
// than mapping the file does.
bool ReadIntoKept(const std::filesystem::path& path, KeptBytes& kept, std::string_view& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 4;
    const std::size_t size = ok ? static_cast<std::size_t>(info.st_size) : 0;
    if (ok && size + 1 > kept.capacity) {
        kept.bytes = std::make_unique_for_overwrite<char[]>(size + 1);
        kept.capacity = size + 1;
        ok = false;
    }
    if (!ok) {
        ::close(fd);
        return false;
    }
    if (!ReadExactly(fd, kept.bytes.get(), size)) return false;
    text = std::string_view(kept.bytes.get(), size);
    return true;
}

} // namespace

ReadResult ReadFile(const std::filesystem::path& path, const std::function<void(pugi::xml_node root)>& body,
                    const std::function<void(FlatNode root)>& flatBody) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {ReadOutcome::NotFound, {}};
    // The scan's records and the file's bytes are kept for the next read on the thread, as an editor
    // reads its table at every showing: a table's records come to several times its file, and getting
    // that memory anew each time costs more than the scan. A read inside a read gets its own.
    thread_local FlatDocument kept;
    thread_local KeptBytes keptBytes;
    thread_local bool keptInUse = false;
    const bool usesKept = !keptInUse;
    std::optional<FlatDocument> own;
    FlatDocument& flat = usesKept ? kept : own.emplace();
    keptInUse = true;
    struct Release {
        bool release;
        ~Release() {
            if (release) keptInUse = false;
        }
    } release{usesKept};
    // Read into the kept bytes when they can hold the file; otherwise read as any other file.
    std::string_view text;
    if (usesKept) ReadIntoKept(path, keptBytes, text);
    if (text.empty()) return ReadFile(path, body);
    if (flat.Scan(text.data(), text.size())) return RunBody(path, flat.document_element(), flatBody);
    // Any other shape is pugixml's, parsed from the same bytes into a copy of its own.
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
    if (!parsed) return {ReadOutcome::Failed, ReadingError(path, ParseFailure(parsed))};
    return RunBody(path, doc.document_element(), body);
}

std::string ReadMessage(const ReadResult& result, const ReadMessages& messages) {
    switch (result.outcome) {
    case ReadOutcome::Read:
        return {};
    case ReadOutcome::NotFound:
        return messages.notFound;
    case ReadOutcome::Failed:
        return result.detail.empty() ? messages.readError : messages.readError + "\n" + result.detail;
    }
    return {};
}

void WriteFile(const std::filesystem::path& path, const char* rootName,
               const std::function<void(pugi::xml_node root)>& fill) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(rootName);
    fill(root);
    Save(doc, path);
}

pugi::xml_node AppendTextElement(pugi::xml_node parent, const char* name, const std::string& text) {
    pugi::xml_node e = parent.append_child(name);
    if (!text.empty()) e.append_child(pugi::node_pcdata).set_value(text.c_str());
    return e;
}

} // namespace zantor::xml

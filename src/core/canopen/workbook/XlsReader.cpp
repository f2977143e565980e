#include "canopen/workbook/XlsReader.h"

#include "canopen/workbook/SheetBuilder.h"
#include "platform/ChildProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <freexl.h>
#include <system_error>

namespace zantor::workbook {

namespace {

std::string Reason(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return "the file cannot be opened";
    case FREEXL_INSUFFICIENT_MEMORY:
        return "there is not enough memory";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
        return "its compound file structure is damaged";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return "it holds no Excel workbook";
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return "its text is in an unsupported character set";
    default:
        return "its Excel data is damaged (FreeXL error " + std::to_string(code) + ")";
    }
}

// What the reading child sends: a tag, then the tag's fields in the machine's own byte order. Row and
// column numbers count from 0; a text is its uint32 length and its bytes. A failure is the last message.
enum class Tag : std::uint8_t {
    OpenFailed = 'O',  // int32 FreeXL status
    Password = 'P',    // no fields
    Name = 'N',        // text
    NameFailed = 'n',  // uint32 sheet index
    SheetFailed = 'S', // int32 FreeXL status
    Dimensions = 'D',  // uint32 rows, uint32 columns; before any cell
    Int = 'I',         // uint32 row, uint32 column, int32 value
    Double = 'F',      // row, column, double value
    Text = 'T',        // row, column, text
    OtherType = 'U',   // row, column, int32 FreeXL cell type
    CellFailed = 'C',  // row, column, int32 FreeXL status
    End = 'Z',
};

constexpr std::chrono::seconds kTimeout{20};
// More than any sheet within the limits sends, however its cells and texts are spread (the text that
// goes beyond the limit is read whole before it is refused): the builder refuses such a sheet first.
constexpr std::size_t kMaxOutputBytes = 2 * kMaxTextBytes + (kMaxCells + kMaxColumns) * 32 + (1u << 20);
constexpr std::uint32_t kMaxSheets = 0x10000;

// The child's side. It never closes FreeXL's handle: the process ends right after.

void PutText(ChildProcess::Output& out, const char* text) {
    // A text beyond the limit is cut just past it: enough for the parent to refuse it.
    const std::size_t size = std::min(text ? std::strlen(text) : 0, kMaxTextBytes + 1);
    out.Put(static_cast<std::uint32_t>(size));
    out.Write(text, size);
}

void PutCell(ChildProcess::Output& out, Tag tag, unsigned int row, unsigned short column) {
    out.Put(tag);
    out.Put(std::uint32_t{row});
    out.Put(std::uint32_t{column});
}

void PutFailure(ChildProcess::Output& out, Tag tag, int status) {
    out.Put(tag);
    out.Put(std::int32_t{status});
}

// The open workbook, or nullptr once the failure is sent.
const void* Open(ChildProcess::Output& out, const std::filesystem::path& file) {
    const void* handle = nullptr;
    const int opened = freexl_open(file.c_str(), &handle);
    if (opened != FREEXL_OK) {
        PutFailure(out, Tag::OpenFailed, opened);
        return nullptr;
    }
    // FreeXL 1.0.6 reports success without a workbook on some damaged files.
    if (!handle) {
        PutFailure(out, Tag::OpenFailed, FREEXL_NULL_HANDLE);
        return nullptr;
    }
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        out.Put(Tag::Password);
        return nullptr;
    }
    return handle;
}

bool PutName(ChildProcess::Output& out, const void* handle, unsigned int index) {
    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(index), &name) != FREEXL_OK || !name) {
        out.Put(Tag::NameFailed);
        out.Put(std::uint32_t{index});
        return false;
    }
    out.Put(Tag::Name);
    PutText(out, name);
    return true;
}

void SendNames(ChildProcess::Output& out, const std::filesystem::path& file) {
    const void* handle = Open(out, file);
    if (!handle) return;
    unsigned int count = 0;
    const int counted = freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    if (counted != FREEXL_OK) return PutFailure(out, Tag::OpenFailed, counted);
    for (unsigned int i = 0; i < count && i < kMaxSheets; ++i)
        if (!PutName(out, handle, i)) return;
    out.Put(Tag::End);
}

void SendSheet(ChildProcess::Output& out, const std::filesystem::path& file, unsigned short index) {
    const void* handle = Open(out, file);
    if (!handle || !PutName(out, handle, index)) return;
    unsigned int rows = 0;
    unsigned short columns = 0;
    int status = freexl_select_active_worksheet(handle, index);
    if (status == FREEXL_OK) status = freexl_worksheet_dimensions(handle, &rows, &columns);
    if (status != FREEXL_OK) return PutFailure(out, Tag::SheetFailed, status);
    out.Put(Tag::Dimensions);
    out.Put(std::uint32_t{rows});
    out.Put(std::uint32_t{columns});
    // FreeXL's dimensions are counts of rows and columns, not the last indexes its header speaks of.
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            status = freexl_get_cell_value(handle, row, column, &cell);
            if (status != FREEXL_OK) {
                PutCell(out, Tag::CellFailed, row, column);
                return out.Put(std::int32_t{status});
            }
            switch (cell.type) {
            case FREEXL_CELL_NULL:
                break;
            case FREEXL_CELL_INT:
                PutCell(out, Tag::Int, row, column);
                out.Put(std::int32_t{cell.value.int_value});
                break;
            case FREEXL_CELL_DOUBLE:
                PutCell(out, Tag::Double, row, column);
                out.Put(cell.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE: // dates and times as FreeXL renders them
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                PutCell(out, Tag::Text, row, column);
                PutText(out, cell.value.text_value);
                break;
            default:
                PutCell(out, Tag::OtherType, row, column);
                out.Put(std::int32_t{cell.type});
                return;
            }
        }
    }
    out.Put(Tag::End);
}

// The parent's side: what the child sends, read strictly.
class Stream {
public:
    Stream(const std::filesystem::path& file, const std::function<void(ChildProcess::Output&)>& work) {
        try {
            child_ = std::make_unique<ChildProcess>(work, kTimeout, kMaxOutputBytes);
        } catch (const std::system_error& e) {
            Fail(file, "no process could be started to read it (" + e.code().message() + ")");
        }
    }

    Tag NextTag() { return child_->Get<Tag>(); }
    std::uint32_t U32() { return child_->Get<std::uint32_t>(); }
    std::int32_t I32() { return child_->Get<std::int32_t>(); }
    double F64() { return child_->Get<double>(); }
    std::string Text(std::size_t maxSize) {
        const std::uint32_t size = U32();
        if (size > maxSize) Malformed("a text of " + std::to_string(size) + " bytes");
        std::string text(size, '\0');
        child_->Read(text.data(), size);
        return text;
    }
    void Finish() { child_->Finish(); }

    [[noreturn]] static void Malformed(const std::string& what) {
        throw ChildFailure("sent malformed output: " + what);
    }

private:
    std::unique_ptr<ChildProcess> child_;
};

[[noreturn]] void Damaged(const std::filesystem::path& file, const ChildFailure& failure) {
    Fail(file, std::string("the .xls file is damaged (its reader ") + failure.what() + ")");
}

// The tag after the first message, which tells when the workbook cannot be opened.
Tag AfterOpening(Stream& in, const std::filesystem::path& file) {
    const Tag tag = in.NextTag();
    if (tag == Tag::OpenFailed) Fail(file, Reason(in.I32()));
    if (tag == Tag::Password) Fail(file, "it is protected by a password");
    return tag;
}

} // namespace

XlsReader::XlsReader(const std::filesystem::path& file) : file_(file) {
    try {
        Stream in(file_, [this](ChildProcess::Output& out) { SendNames(out, file_); });
        for (Tag tag = AfterOpening(in, file_);; tag = in.NextTag()) {
            switch (tag) {
            case Tag::Name:
                if (names_.size() == kMaxSheets)
                    Stream::Malformed("more than " + std::to_string(kMaxSheets) + " sheets");
                names_.push_back(in.Text(kMaxTextBytes));
                break;
            case Tag::NameFailed:
                if (in.U32() != names_.size()) Stream::Malformed("a failure at another sheet than the next");
                Fail(file_, "the name of its sheet " + std::to_string(names_.size() + 1) + " cannot be read");
            case Tag::End:
                in.Finish();
                return;
            default:
                Stream::Malformed("an unexpected message");
            }
        }
    } catch (const ChildFailure& e) {
        Damaged(file_, e);
    }
}

std::vector<std::string> XlsReader::SheetNames() {
    return names_;
}

Worksheet XlsReader::ReadSheet(const std::string& name) {
    const auto found = std::find(names_.begin(), names_.end(), name);
    if (found == names_.end()) Fail(file_, "it has no sheet '" + name + "'");
    SheetBuilder builder(file_, name);
    const auto index = static_cast<unsigned short>(found - names_.begin());

    try {
        Stream in(file_, [this, index](ChildProcess::Output& out) { SendSheet(out, file_, index); });
        Tag tag = AfterOpening(in, file_);
        if (tag == Tag::NameFailed) {
            if (in.U32() != index) Stream::Malformed("a failure at another sheet");
            Fail(file_, "the name of its sheet " + std::to_string(index + 1) + " cannot be read");
        }
        if (tag != Tag::Name) Stream::Malformed("no sheet name first");
        if (in.Text(kMaxTextBytes) != name) Fail(file_, "it changed while it was being read");
        tag = in.NextTag();
        if (tag == Tag::SheetFailed) builder.Fail("cannot be read: " + Reason(in.I32()));
        if (tag != Tag::Dimensions) Stream::Malformed("no sheet size");
        const std::uint32_t rows = in.U32();
        const std::uint32_t columns = in.U32();
        if (columns > 0xFFFF) Stream::Malformed("more columns than FreeXL counts");

        std::uint64_t next = 0;    // the least place, row * columns + column, the next cell may have
        std::uint64_t rowOpen = 0; // 1-based number of the row being built, 0 before the first cell
        std::uint32_t row = 0;
        std::uint32_t column = 0;
        // Reads a cell's place: inside the sheet, after the cell before.
        auto place = [&] {
            row = in.U32();
            column = in.U32();
            if (row >= rows || column >= columns) Stream::Malformed("a cell outside the sheet");
            const std::uint64_t at = std::uint64_t{row} * columns + column;
            if (at < next) Stream::Malformed("cells out of order");
            next = at + 1;
        };
        auto put = [&](const std::string& value) {
            if (rowOpen != row + 1u) {
                if (rowOpen) builder.EndRow();
                rowOpen = row + 1u;
                builder.StartRow(rowOpen);
            }
            builder.Put(column + 1u, 1, value);
        };
        auto cellName = [&] { return CellName(row + 1u, column + 1u); };

        for (;;) {
            switch (in.NextTag()) {
            case Tag::Int:
                place();
                put(std::to_string(in.I32()));
                break;
            case Tag::Double: {
                place();
                const double value = in.F64();
                if (!std::isfinite(value))
                    builder.Fail("has cell " + cellName() + " holding no valid number");
                put(NumberText(value));
                break;
            }
            case Tag::Text:
                place();
                put(in.Text(kMaxTextBytes + 1)); // the builder refuses what is beyond the limit
                break;
            case Tag::OtherType:
                place();
                builder.Fail("has cell " + cellName() + " of unknown type " + std::to_string(in.I32()));
            case Tag::CellFailed:
                place();
                builder.Fail("has cell " + cellName() + " that cannot be read: " + Reason(in.I32()));
            case Tag::End:
                if (rowOpen) builder.EndRow();
                in.Finish();
                return std::move(builder).Finish();
            default:
                Stream::Malformed("an unexpected message");
            }
        }
    } catch (const ChildFailure& e) {
        Damaged(file_, e);
    }
}

} // namespace zantor::workbook

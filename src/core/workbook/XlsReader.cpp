/*
 * Reads one sheet of a BIFF5 or BIFF8 Excel workbook held in a compound file. ReadGlobals takes
 * the Workbook (or Book) stream and walks its first substream for the code page, date system,
 * shared strings, cell format shapes and the worksheet list with each sheet's offset. Records cuts
 * the stream into records, each joined with its CONTINUE records, and Fields reads values across
 * those pieces. ReadCells walks one sheet's records from its offset, turns cells into texts, then
 * sorts them and feeds them to SheetBuilder. ReadSheet rereads stream and globals and checks the
 * sheet sits where it was.
 */
#include "workbook/XlsReader.h"

#include "workbook/CompoundFile.h"
#include "workbook/SheetBuilder.h"
#include "text/TextEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace zantor::workbook {

namespace {

// Record types of BIFF5 to BIFF8.
constexpr std::uint16_t kFormula = 0x0006;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kRString = 0x00D6;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kBof = 0x0809;

// The BOF record's first field is the version and its second the substream kind; only these two
// versions are read.
constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kBiff5 = 0x0500;
constexpr std::uint16_t kGlobals = 0x0005;
constexpr std::uint16_t kWorksheet = 0x0010;
// A CODEPAGE of 1200 leaves the default in place; the code page is used only for BIFF5 byte texts,
// since BIFF8 texts are read as characters.
constexpr std::uint16_t kUtf16CodePage = 1200;

// One record's data and that of the CONTINUE records after it, read field by field across them.
class Fields {
public:
    // Holds views into the workbook stream and a reference to the path; both must outlive the
    // Fields.
    Fields(std::vector<std::string_view> segments, const std::filesystem::path& file)
        : segments_(std::move(segments)), file_(file) {}

    // Need moves on to the next non-empty segment first, so a plain field may straddle a CONTINUE
    // boundary.
    std::uint8_t U8() {
        Need();
        return static_cast<std::uint8_t>(segments_[segment_][at_++]);
    }
    std::uint16_t U16() { return static_cast<std::uint16_t>(U8() | U8() << 8); }
    std::uint32_t U32() { return U16() | static_cast<std::uint32_t>(U16()) << 16; }
    // Two 32-bit halves, low half first, reinterpreted bit for bit as a double.
    double F64() {
        std::uint64_t bits = U32();
        bits |= static_cast<std::uint64_t>(U32()) << 32;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Crosses segments the same way; skipping past the last one fails as damaged data.
    void Skip(std::uint64_t count) {
        while (count > 0) {
            Need();
            const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(count, Left()));
            at_ += step;
            count -= step;
        }
    }
    // Bytes left in this record and its continuations.
    std::uint64_t Remaining() const {
        std::uint64_t left = segment_ < segments_.size() ? Left() : 0;
        for (std::size_t s = segment_ + 1; s < segments_.size(); ++s)
            left += segments_[s].size();
        return left;
    }

    // BIFF8 characters: 16-bit or compressed to their low byte, the choice made anew by an option
    // byte at the start of each continuation the characters run into.
    std::string Characters(std::size_t count, bool high) {
        std::string out;
        char16_t pending = 0; // a high surrogate waiting for its pair
        // Pairs a high surrogate with the low one after it into one code point, e.g. 0xD83D then
        // 0xDE00 give 0x1F600; an unpaired surrogate of either kind becomes the replacement
        // character.
        auto put = [&](char16_t unit) {
            if (pending && unit >= 0xDC00 && unit <= 0xDFFF) {
                text::AppendUtf8(out, 0x10000 + ((pending - 0xD800) << 10) + (unit - 0xDC00));
                pending = 0;
                return;
            }
            if (pending) text::AppendUtf8(out, text::kReplacementCharacter);
            pending = 0;
            if (unit >= 0xD800 && unit <= 0xDBFF)
                pending = unit;
            else
                text::AppendUtf8(out, unit >= 0xDC00 && unit <= 0xDFFF ? text::kReplacementCharacter : unit);
        };
        while (count > 0) {
            // Takes as many whole characters as both the count and this segment allow; a single
            // left-over byte of a 16-bit character falls to the branch below, which steps past it.
            if (segment_ < segments_.size() && Left() >= (high ? 2u : 1u)) {
                const std::size_t take = std::min<std::size_t>(count, Left() / (high ? 2 : 1));
                const std::string_view bytes = segments_[segment_].substr(at_, take * (high ? 2 : 1));
                for (std::size_t i = 0; i < take; ++i)
                    put(high ? static_cast<char16_t>(U16At(bytes, 2 * i))
                             : static_cast<char16_t>(static_cast<unsigned char>(bytes[i])));
                at_ += bytes.size();
                count -= take;
                continue;
            }
            // A stray byte at a record's end is passed over, as the writers' own readers do.
            if (segment_ + 1 >= segments_.size()) Damaged("a text runs past its record");
            ++segment_;
            at_ = 0;
            // The option byte is consumed here, so the characters resume right after it.
            high = (U8() & 1) != 0;
        }
        // A high surrogate left at the end is written as a replacement character rather than
        // dropped.
        if (pending) text::AppendUtf8(out, text::kReplacementCharacter);
        return out;
    }

    // BIFF5 characters: bytes of the workbook's code page.
    std::string Bytes(std::size_t count, int codePage) {
        std::string bytes;
        while (bytes.size() < count) {
            Need();
            const std::size_t take = std::min<std::size_t>(count - bytes.size(), Left());
            bytes.append(segments_[segment_].substr(at_, take));
            at_ += take;
        }
        return text::DecodeCodePage(bytes, codePage);
    }

    [[noreturn]] void Damaged(const std::string& what) const {
        Fail(file_, "its Excel data is damaged (" + what + ")");
    }

private:
    std::size_t Left() const { return segments_[segment_].size() - at_; }
    // Passes over empty segments; running out of them means the record ended before the field did.
    void Need() {
        while (segment_ < segments_.size() && Left() == 0) {
            ++segment_;
            at_ = 0;
        }
        if (segment_ >= segments_.size()) Damaged("a record is shorter than its fields");
    }

    std::vector<std::string_view> segments_;
    const std::filesystem::path& file_;
    std::size_t segment_ = 0;
    std::size_t at_ = 0;
};

// The type plus the data of the record and of each CONTINUE after it, as views into the stream.
struct Record {
    std::uint16_t type = 0;
    std::vector<std::string_view> segments;
};

// The records of the workbook stream from a place on, each with its continuations.
class Records {
public:
    Records(std::string_view stream, std::size_t at, const std::filesystem::path& file)
        : stream_(stream), at_(at), file_(file) {}

    // False at the stream's end.
    bool Next(Record& record) {
        std::string_view data;
        if (!Raw(record.type, data)) return false;
        record.segments.assign(1, data);
        for (;;) {
            // If the record after is not a CONTINUE, at_ is restored so the next call returns it.
            const std::size_t before = at_;
            std::uint16_t type = 0;
            if (!Raw(type, data)) break;
            if (type != kContinue) {
                at_ = before;
                break;
            }
            record.segments.push_back(data);
        }
        return true;
    }

    Fields Read(const Record& record) const { return Fields(record.segments, file_); }

private:
    bool Raw(std::uint16_t& type, std::string_view& data) {
        // Fewer than four bytes left, a trailing stub included, count as the end of the stream.
        if (at_ + 4 > stream_.size()) return false;
        type = U16At(stream_, at_);
        const std::size_t size = U16At(stream_, at_ + 2);
        // at_ + 4 lies within the stream here, so the subtraction cannot wrap; a size running past
        // the end is refused.
        if (size > stream_.size() - at_ - 4)
            Fail(file_, "its Excel data is damaged (a record runs past the end of its stream)");
        data = stream_.substr(at_ + 4, size);
        at_ += 4 + size;
        return true;
    }

    std::string_view stream_;
    std::size_t at_;
    const std::filesystem::path& file_;
};

// What the workbook globals tell: the version, the code page, the date system, the shared strings,
// each cell format's shape and the sheets.
struct Globals {
    // biff8 is set by StartsBof from the globals' BOF; codePage stays 1252 until a CODEPAGE record
    // says otherwise.
    bool biff8 = true;
    int codePage = 1252;
    bool date1904 = false;
    std::vector<std::string> strings;
    // Indexed by XF number, the index each cell record carries.
    std::vector<NumberShape> shapes;
    struct Sheet {
        std::string name;
        // Position of the sheet's BOF record in the workbook stream.
        std::uint32_t offset = 0;
    };
    std::vector<Sheet> sheets;

    // A text with a 16-bit (or 8-bit, lengthBytes 1) character count; BIFF8 rich text runs and
    // phonetic data after the characters are passed over when `extended`.
    std::string Text(Fields& in, int lengthBytes, bool extended = false) const {
        // BIFF5 texts carry no option byte and are code page bytes.
        const std::size_t count = lengthBytes == 1 ? in.U8() : in.U16();
        if (!biff8) return in.Bytes(count, codePage);
        const std::uint8_t options = in.U8();
        // Option bit 0x08 adds a run count and 0x04 a byte size before the characters; both blocks
        // are skipped after them: 2 runs and a size of 10 skip 18 bytes.
        const std::uint16_t runs = extended && (options & 0x08) ? in.U16() : 0;
        const std::uint32_t phonetic = extended && (options & 0x04) ? in.U32() : 0;
        std::string text = in.Characters(count, (options & 0x01) != 0);
        in.Skip(std::uint64_t{runs} * 4 + phonetic);
        return text;
    }
};

// The stream's first record: BIFF5 or BIFF8 and of the expected kind, else the reason it is not.
bool StartsBof(Records& records, Record& record, Globals& globals, std::uint16_t kind,
               const std::filesystem::path& file) {
    // Sets globals.biff8 from the version as a side effect; versions other than BIFF5 and BIFF8
    // throw, while a wrong kind only returns false.
    if (!records.Next(record) || record.type != kBof) return false;
    Fields in = records.Read(record);
    const std::uint16_t version = in.U16();
    if (version != kBiff8 && version != kBiff5)
        Fail(file, "it is a workbook of a version of Excel before 5.0, which is not read");
    globals.biff8 = version == kBiff8;
    return in.U16() == kind;
}

Globals ReadGlobals(const std::filesystem::path& file, std::string& stream) {
    const CompoundFile container(file);
    std::optional<std::string> bytes = container.ReadStream("Workbook");
    if (!bytes) bytes = container.ReadStream("Book");
    if (!bytes) Fail(file, "it holds no Excel workbook");
    // The stream goes back through the out-parameter because ReadCells later walks the same bytes
    // from each sheet's offset.
    stream = std::move(*bytes);

    Globals globals;
    Records records(stream, 0, file);
    Record record;
    if (!StartsBof(records, record, globals, kGlobals, file))
        Fail(file, "its Excel data is damaged (it does not begin with the workbook's globals)");
    std::map<std::uint16_t, NumberShape> formats;
    std::vector<std::uint16_t> xfFormats;
    for (;;) {
        // Records run up to the globals' EOF; a stream ending earlier is refused rather than read
        // as a short workbook.
        if (!records.Next(record))
            Fail(file, "its Excel data is damaged (the workbook's globals have no end)");
        if (record.type == kEof) break;
        Fields in = records.Read(record);
        switch (record.type) {
        case kFilePass:
            // Fail does not return, so there is no fall-through into the next case.
            Fail(file, "it is protected by a password");
        case kCodePage: {
            const std::uint16_t page = in.U16();
            if (page != kUtf16CodePage) globals.codePage = page;
            break;
        }
        case kDateMode:
            globals.date1904 = in.U16() == 1;
            break;
        case kFormat: {
            const std::uint16_t id = in.U16();
            // The format text's length is 16-bit in BIFF8 and 8-bit in BIFF5.
            formats[id] = ShapeOfFormatCode(globals.Text(in, globals.biff8 ? 2 : 1));
            break;
        }
        case kXf:
            // The first field is skipped and the second kept as the format id; XF records are kept
            // in order, so a position equals the XF index.
            in.U16();
            xfFormats.push_back(in.U16());
            break;
        case kBoundSheet: {
            Globals::Sheet sheet;
            sheet.offset = in.U32();
            // The byte before the kind is skipped. Only kind 0 is kept, so the reader's names and
            // globals.sheets share indices.
            in.U8();
            const std::uint8_t kind = in.U8();
            sheet.name = globals.Text(in, 1);
            // Charts and macro modules hold no cells.
            if (kind == 0) globals.sheets.push_back(std::move(sheet));
            break;
        }
        case kSst: {
            // The first count is skipped; the second is the number of strings stored, which Text
            // reads across CONTINUE records.
            in.U32();
            const std::uint32_t count = in.U32();
            // Each string takes three bytes at least: a count no file can hold is refused before any is read.
            if (count > in.Remaining() / 3) in.Damaged("more shared strings than the workbook holds");
            // With 300 bytes left, 100 strings pass and 101 are refused before reserve runs.
            globals.strings.reserve(count);
            for (std::uint32_t i = 0; i < count; ++i)
                globals.strings.push_back(globals.Text(in, 2, true));
            break;
        }
        default:
            break;
        }
    }
    // Resolved only after EOF, so FORMAT records may come before or after the XFs naming them; a
    // FORMAT record's id wins over the built-in meaning.
    for (const std::uint16_t id : xfFormats) {
        const auto code = formats.find(id);
        globals.shapes.push_back(code != formats.end() ? code->second : ShapeOfBuiltInFormat(id));
    }
    return globals;
}

// BIFF's compact number: a 30-bit integer or the high half of a double, either perhaps divided by 100.
double RkNumber(std::uint32_t rk) {
    double value;
    // Bit 1 set: the upper 30 bits are a signed integer, taken by a signed shift; clear: they are
    // the top of a double whose low bits are zero. Bit 0 divides by 100: rk 402 gives 100, rk 403
    // gives 1.0.
    if (rk & 0x02) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 0x01 ? value / 100 : value;
}

// Cells are gathered first and sorted later because SheetBuilder needs ascending rows and columns,
// which records need not keep.
Worksheet ReadCells(const std::filesystem::path& file, const std::string& stream, const Globals& globals,
                    const Globals::Sheet& sheet) {
    SheetBuilder builder(file, sheet.name);
    struct Cell {
        std::uint32_t row, column;
        std::string text;
    };
    std::vector<Cell> cells;
    std::uint64_t textBytes = 0;
    // The limits are also checked here on raw records, before repeated cells are dropped, so the
    // vector stays within kMaxCells entries and its text within kMaxTextBytes even when records
    // repeat a cell.
    auto add = [&](std::uint32_t row, std::uint32_t column, std::string text) {
        if (cells.size() >= kMaxCells) builder.Fail("has more than " + std::to_string(kMaxCells) + " cells");
        textBytes += text.size();
        if (textBytes > kMaxTextBytes)
            builder.Fail("holds more than " + std::to_string(kMaxTextBytes >> 20) + " MiB of text");
        cells.push_back({row, column, std::move(text)});
    };
    // NaN and infinities are refused; an XF index outside the table falls back to the plain number
    // shape.
    auto number = [&](std::uint32_t row, std::uint32_t column, std::uint16_t xf, double value) {
        if (!std::isfinite(value))
            builder.Fail("has cell " + CellName(row + 1u, column + 1u) + " holding no valid number");
        return SerialText(value, xf < globals.shapes.size() ? globals.shapes[xf] : NumberShape::Number,
                          globals.date1904);
    };

    if (sheet.offset >= stream.size())
        Fail(file, "its Excel data is damaged (sheet '" + sheet.name + "' lies beyond the workbook stream)");
    Records records(stream, sheet.offset, file);
    Record record;
    // StartsBof writes biff8, so a copy takes the sheet's version, which must match the globals'.
    Globals version = globals;
    if (!StartsBof(records, record, version, kWorksheet, file) || version.biff8 != globals.biff8)
        Fail(file,
             "its Excel data is damaged (sheet '" + sheet.name + "' does not begin where the workbook says)");

    // A formula whose result is a text is followed by that text in a STRING record.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> awaitingText;
    int depth = 1; // charts embedded in the sheet bring BOF and EOF records of their own
    // The walk stops at the sheet's own EOF, the one that brings depth back to 0.
    while (depth > 0 && records.Next(record)) {
        Fields in = records.Read(record);
        if (record.type == kBof) {
            ++depth;
            continue;
        }
        if (record.type == kEof) {
            --depth;
            continue;
        }
        if (depth > 1) continue;
        if (record.type == kString) {
            // A STRING lands only while a formula with a text result waits; any other cell record
            // clears the wait, while non-cell records in between leave it open.
            if (awaitingText) add(awaitingText->first, awaitingText->second, globals.Text(in, 2));
            awaitingText.reset();
            continue;
        }
        const std::uint16_t t = record.type;
        if (t != kNumber && t != kRk && t != kMulRk && t != kLabelSst && t != kLabel && t != kRString &&
            t != kBoolErr && t != kFormula)
            continue;
        awaitingText.reset();
        const std::uint32_t row = in.U16();
        const std::uint32_t column = in.U16();
        if (t == kMulRk) {
            // Pairs of format and number up to the last column, which ends the record.
            const std::uint64_t pairs = in.Remaining() < 2 ? 0 : (in.Remaining() - 2) / 6;
            for (std::uint64_t i = 0; i < pairs; ++i) {
                const std::uint16_t xf = in.U16();
                add(row, column + static_cast<std::uint32_t>(i),
                    number(row, column + static_cast<std::uint32_t>(i), xf, RkNumber(in.U32())));
            }
            continue;
        }
        // Every remaining cell record has its XF index right after row and column; cell names are
        // 1-based for messages.
        const std::uint16_t xf = in.U16();
        const std::string cell = CellName(row + 1u, column + 1u);
        switch (t) {
        case kNumber:
            add(row, column, number(row, column, xf, in.F64()));
            break;
        case kRk:
            add(row, column, number(row, column, xf, RkNumber(in.U32())));
            break;
        case kLabelSst: {
            const std::uint32_t index = in.U32();
            if (index >= globals.strings.size())
                builder.Fail("has cell " + cell + " naming shared string '" + std::to_string(index) +
                             "', which does not exist");
            add(row, column, globals.strings[index]);
            break;
        }
        case kLabel:
        case kRString:
            add(row, column, globals.Text(in, 2));
            break;
        case kBoolErr: {
            const std::uint8_t value = in.U8();
            // The second byte tells a boolean (0) from an error; a boolean must be 0 or 1.
            if (in.U8() == 0) {
                if (value > 1)
                    builder.Fail("has cell " + cell + " holding " + std::to_string(value) + " as a boolean");
                add(row, column, BoolText(value == 1));
            } else {
                const std::optional<std::string> error = ErrorCodeText(value);
                if (!error)
                    builder.Fail("has cell " + cell + " holding the unknown error code " +
                                 std::to_string(value));
                add(row, column, *error);
            }
            break;
        }
        case kFormula: {
            // The stored result: a number, or a tag in the first byte where the last two are 0xFFFF.
            std::uint8_t result[8];
            for (std::uint8_t& b : result)
                b = in.U8();
            // Any value other than 0xFF in either of the last two bytes means the eight bytes are
            // the number itself.
            if (result[6] != 0xFF || result[7] != 0xFF) {
                double value;
                std::memcpy(&value, result, sizeof value);
                add(row, column, number(row, column, xf, value));
            } else if (result[0] == 0) {
                awaitingText.emplace(row, column);
            } else if (result[0] == 1) {
                add(row, column, BoolText(result[2] != 0));
            } else if (result[0] == 2) {
                // An error code ErrorCodeText does not know becomes "#N/A" here, while a BOOLERR
                // cell with one is refused.
                const std::optional<std::string> error = ErrorCodeText(result[2]);
                add(row, column, error.value_or("#N/A"));
            } else if (result[0] == 3) {
                // Tag 3 is an empty result, stored as empty text, which still counts as a cell.
                add(row, column, std::string());
            } else {
                builder.Fail("has cell " + cell + " with a formula result of unknown kind " +
                             std::to_string(result[0]));
            }
            break;
        }
        default:
            break;
        }
    }

    // A record length gone wrong runs the walk off its records; it must not pass for a short sheet.
    if (depth > 0) Fail(file, "its Excel data is damaged (sheet '" + sheet.name + "' has no end)");

    // Writers put cells in order; should one not, the later record of a cell counts.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    std::uint64_t rowOpen = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        // stable_sort keeps record order among equal positions, so skipping each cell whose
        // successor has the same position keeps the last: two records for B3 leave only the
        // second.
        if (i + 1 < cells.size() && cells[i + 1].row == cell.row && cells[i + 1].column == cell.column)
            continue;
        // rowOpen is the 1-based row open in the builder, 0 while none is; a new row closes the
        // previous one.
        if (rowOpen != cell.row + 1u) {
            if (rowOpen) builder.EndRow();
            rowOpen = cell.row + 1u;
            builder.StartRow(rowOpen);
        }
        builder.Put(cell.column + 1u, 1, cell.text);
    }
    // Closes the last row, if any cell was seen, before Finish.
    if (rowOpen) builder.EndRow();
    return std::move(builder).Finish();
}

} // namespace

// Reads the globals only for the sheet names; the stream is dropped afterwards.
XlsReader::XlsReader(const std::filesystem::path& file) : file_(file) {
    std::string stream;
    for (Globals::Sheet& sheet : ReadGlobals(file_, stream).sheets)
        names_.push_back(std::move(sheet.name));
}

std::vector<std::string> XlsReader::SheetNames() {
    return names_;
}

Worksheet XlsReader::ReadSheet(const std::string& name) {
    const auto found = std::find(names_.begin(), names_.end(), name);
    if (found == names_.end()) Fail(file_, "it has no sheet '" + name + "'");
    // names_ keeps the order of the kept sheets, so the index selects the same entry in freshly
    // read globals.
    const auto index = static_cast<std::size_t>(found - names_.begin());
    std::string stream;
    const Globals globals = ReadGlobals(file_, stream);
    // The file is read again here, so the sheet list is checked to be unchanged at that index
    // before cells are read.
    if (index >= globals.sheets.size() || globals.sheets[index].name != name)
        Fail(file_, "it changed while it was being read");
    return ReadCells(file_, stream, globals, globals.sheets[index]);
}

} // namespace zantor::workbook

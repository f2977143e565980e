// One workbook reader on any bytes: every sheet read, and each sheet offered to every CANopen table
// editor's import, as the window and as the command line run it. Built once per reader (CsvReader: the
// tables' own export read as a sheet); ZANTOR_FUZZ_READER names it, and
// ZANTOR_FUZZ_ZIPPED is 1 for the readers of zip archives (.xlsx, .ods). These get a mutator that also
// changes the parts inside the archive, since a changed byte of the archive itself rarely gets past
// its checksums.

#include "FuzzSupport.h"

#include "canopen/EmcyForm.h"
#include "canopen/EmcyWordForm.h"
#include "canopen/PdoForm.h"
#include "canopen/SdoForm.h"
#include "canopen/StoredPdoForm.h"
#include "platform/AppError.h"
#include "workbook/CsvSheet.h"
#include "workbook/OdsReader.h"
#include "workbook/XlsReader.h"
#include "workbook/XlsxReader.h"
#include "workspace/Workspace.h"

#include <random>
#include <vector>
#include <zip.h>

using namespace zantor;
using namespace zantor::workbook;

namespace {

// A .csv file as the import reads it: one sheet of the table's name.
class CsvReader : public WorkbookReader {
public:
    explicit CsvReader(std::filesystem::path file) : file_(std::move(file)) {}
    std::vector<std::string> SheetNames() override { return {"sdo"}; }
    Worksheet ReadSheet(const std::string& name) override { return ReadCsvSheet(file_, name); }

private:
    std::filesystem::path file_;
};

using Reader = ZANTOR_FUZZ_READER;
constexpr bool kZipped = ZANTOR_FUZZ_ZIPPED;

std::unique_ptr<WorkbookReader> Open(const std::filesystem::path& file) {
    if constexpr (kZipped)
        return std::make_unique<Reader>(std::make_unique<ZipPackage>(file));
    else
        return std::make_unique<Reader>(file);
}

template <typename Form> void Import(Workspace& workspace, const Worksheet& sheet) {
    for (bool savedAtOnce : {false, true}) {
        fuzz::SilentPorts ports;
        Form form(workspace, ports, ports);
        form.BeginImport();
        form.ClearForImport();
        canopen::ImportSheet(sheet, form, {.savedAtOnce = savedAtOnce});
        form.SkippedRecordsMessage();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = fuzz::Scratch() / "workbook";
    fuzz::WriteFile(file, fuzz::Bytes(data, size));
    Workspace workspace;
    workspace.OpenFolder((fuzz::Scratch() / "no-project").string());
    try {
        const std::unique_ptr<WorkbookReader> reader = Open(file);
        for (const std::string& name : reader->SheetNames()) {
            Worksheet sheet;
            try {
                sheet = reader->ReadSheet(name);
            } catch (const AppError&) {
                continue;
            }
            for (const Record& record : sheet.records)
                if (record.cells.size() > sheet.ColumnCount())
                    fuzz::Broken("a cell beyond the sheet's width");
            Import<SdoForm>(workspace, sheet);
            Import<PdoForm>(workspace, sheet);
            Import<StoredPdoForm>(workspace, sheet);
            Import<EmcyForm>(workspace, sheet);
            Import<EmcyWordForm>(workspace, sheet);
        }
    } catch (const AppError&) {
    }
    return 0;
}

#if ZANTOR_FUZZ_ZIPPED

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

struct Part {
    std::string name;
    std::string bytes;
};

// The parts of a zip archive held in memory; false when it is none.
bool Unpack(const std::uint8_t* data, std::size_t size, std::vector<Part>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        if (source) zip_source_free(source);
        return false;
    }
    bool whole = true;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count && whole; ++i) {
        zip_file_t* part = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!part) {
            whole = false;
            break;
        }
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        Part unpacked{name ? name : "", {}};
        char chunk[65536];
        for (zip_int64_t n; (n = zip_fread(part, chunk, sizeof chunk)) != 0;) {
            if (n < 0 || unpacked.bytes.size() > (1u << 20)) {
                whole = false;
                break;
            }
            unpacked.bytes.append(chunk, static_cast<std::size_t>(n));
        }
        zip_fclose(part);
        parts.push_back(std::move(unpacked));
    }
    zip_discard(archive);
    return whole && !parts.empty();
}

// The parts packed anew, into data; 0 when they do not fit in maxSize.
std::size_t Pack(const std::vector<Part>& parts, std::uint8_t* data, std::size_t maxSize) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        if (source) zip_source_free(source);
        return 0;
    }
    // The archive is written into the source at its close; the source is read after that.
    zip_source_keep(source);
    for (const Part& part : parts) {
        zip_source_t* bytes = zip_source_buffer(archive, part.bytes.data(), part.bytes.size(), 0);
        if (!bytes || zip_file_add(archive, part.name.c_str(), bytes, ZIP_FL_ENC_UTF_8) < 0) {
            if (bytes) zip_source_free(bytes);
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        zip_source_free(source);
        return 0;
    }
    std::size_t packed = 0;
    zip_stat_t stat;
    if (zip_source_stat(source, &stat) == 0 && stat.size <= maxSize && zip_source_open(source) == 0) {
        const zip_int64_t n = zip_source_read(source, data, stat.size);
        packed = n == static_cast<zip_int64_t>(stat.size) ? static_cast<std::size_t>(n) : 0;
        zip_source_close(source);
    }
    zip_source_free(source);
    return packed;
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
    std::minstd_rand random(seed);
    std::vector<Part> parts;
    if (random() % 4 == 0 || !Unpack(data, size, parts)) return LLVMFuzzerMutate(data, size, maxSize);
    Part& part = parts[random() % parts.size()];
    const std::size_t used = part.bytes.size();
    part.bytes.resize(used + 256);
    part.bytes.resize(
        LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(part.bytes.data()), used, part.bytes.size()));
    const std::size_t packed = Pack(parts, data, maxSize);
    return packed != 0 ? packed : LLVMFuzzerMutate(data, size, maxSize);
}

#endif

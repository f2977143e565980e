#include "canopen/TableRegistry.h"

#include "canopen/EmcyForm.h"
#include "canopen/EmcyWordForm.h"
#include "canopen/PdoForm.h"
#include "canopen/SdoForm.h"
#include "canopen/StoredPdoForm.h"
#include "workspace/ProjectLayout.h"

#include <algorithm>

namespace zantor::canopen {

namespace {

template <class Form>
std::unique_ptr<EditorBase> Make(Workspace& workspace, Prompter& prompter, Chooser& chooser) {
    return std::make_unique<Form>(workspace, prompter, chooser);
}

// A table's empty file, written by its codec.
template <auto Write> void WriteEmpty(const std::filesystem::path& file) {
    Write(file, {});
}

template <class Form, auto Write>
TableKind Row(int defaultFileStep, std::vector<const char*> alsoReads = {}) {
    return {Form::kTableName,   Form::kFileName, Form::kCaption,      &Make<Form>,
            &WriteEmpty<Write>, defaultFileStep, std::move(alsoReads)};
}

} // namespace

const std::vector<TableKind>& Tables() {
    static const std::vector<TableKind> tables = {
        Row<SdoForm, WriteSdoFile>(1),
        Row<PdoForm, WritePdoFile>(4, {layout::kSdoPdo}),
        Row<EmcyForm, WriteEmcyFile>(2),
        Row<EmcyWordForm, WriteEmcyWordFile>(3),
        Row<StoredPdoForm, WriteStoredPdoFile>(5, {layout::kSdo, layout::kRpdoDef}),
    };
    return tables;
}

const TableKind* FindTable(std::string_view name) {
    for (const TableKind& table : Tables())
        if (name == table.name) return &table;
    return nullptr;
}

std::vector<const TableKind*> TablesInDefaultFileOrder() {
    std::vector<const TableKind*> order;
    for (const TableKind& table : Tables())
        order.push_back(&table);
    std::sort(order.begin(), order.end(),
              [](const TableKind* a, const TableKind* b) { return a->defaultFileStep < b->defaultFileStep; });
    return order;
}

} // namespace zantor::canopen

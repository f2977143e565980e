#include "canopen/TableRegistry.h"

#include "canopen/EmcyForm.h"
#include "canopen/EmcyWordForm.h"
#include "canopen/PdoForm.h"
#include "canopen/SdoForm.h"
#include "canopen/StoredPdoForm.h"
#include "workspace/ProjectLayout.h"
#include "xmlfile/XmlFile.h"

#include <algorithm>

namespace zantor::canopen {

namespace {

template <class Form>
std::unique_ptr<EditorBase> Make(Workspace& workspace, Prompter& prompter, Chooser& chooser) {
    return std::make_unique<Form>(workspace, prompter, chooser);
}

template <class Form> void WriteEmpty(const std::filesystem::path& file) {
    xml::WriteFile(file, Form::kTableName, [](pugi::xml_node) {});
}

template <class Form>
TableKind Row(const char* fileName, int defaultFileStep, std::vector<const char*> alsoReads = {}) {
    return {Form::kTableName,  fileName,        Form::kCaption,      &Make<Form>,
            &WriteEmpty<Form>, defaultFileStep, std::move(alsoReads)};
}

} // namespace

const std::vector<TableKind>& Tables() {
    static const std::vector<TableKind> tables = {
        Row<SdoForm>(layout::kSdo, 1),
        Row<PdoForm>(layout::kRpdoDef, 4),
        Row<EmcyForm>(layout::kEmcyDef, 2),
        Row<EmcyWordForm>(layout::kEmcyWord, 3),
        Row<StoredPdoForm>(layout::kSdoPdo, 5, {layout::kSdo, layout::kRpdoDef}),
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

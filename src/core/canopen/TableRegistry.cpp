/*
 * Holds the one list of table editors and derives its lookups and orders from it. Tables() builds
 * each TableKind once, through Row, from the form's name constants, a form factory and an
 * empty-file writer made from the codec's write function. FindTable searches that list by name,
 * and the two order functions stable-sort pointers into it by one of its integer fields.
 */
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
    // The empty braces give the codec an empty table, so the file holds only its root.
    Write(file, {});
}

template <class Form, auto Write>
TableKind Row(TableId id, const char* menuText, int menuPosition, int defaultFileStep,
              std::vector<const char*> alsoReads = {}) {
    // The braces follow TableKind's field order, where defaultFileStep comes before menuPosition,
    // although Row takes them the other way round.
    return {id,          Form::kTableName,   Form::kFileName, Form::kCaption, menuText,
            &Make<Form>, &WriteEmpty<Write>, defaultFileStep, menuPosition,   std::move(alsoReads)};
}

std::vector<const TableKind*> OrderedBy(int TableKind::*position) {
    std::vector<const TableKind*> order;
    for (const TableKind& table : Tables())
        order.push_back(&table);
    // Being stable, the sort keeps the Tables() order for equal positions. Menu positions 1, 2, 4,
    // 5, 3 give Sdo, Pdo, StoredPdo, Emcy, EmcyWord.
    std::stable_sort(order.begin(), order.end(), [position](const TableKind* a, const TableKind* b) {
        return a->*position < b->*position;
    });
    return order;
}

} // namespace

const std::vector<TableKind>& Tables() {
    // The list is built on the first call and lives until the program ends, so the pointers
    // FindTable and the order functions return stay valid.
    static const std::vector<TableKind> tables = {
        Row<SdoForm, WriteSdoFile>(TableId::Sdo, "&SDO Access", 1, 1),
        Row<PdoForm, WritePdoFile>(TableId::Pdo, "Translate &PDO", 2, 4, {layout::kSdoPdo}),
        Row<EmcyForm, WriteEmcyFile>(TableId::Emcy, "Translate &EMCY", 4, 2),
        Row<EmcyWordForm, WriteEmcyWordFile>(TableId::EmcyWord, "EMCY &Word", 5, 3),
        Row<StoredPdoForm, WriteStoredPdoFile>(TableId::StoredPdo, "S&tore PDO", 3, 5,
                                               {layout::kSdo, layout::kRpdoDef}),
    };
    return tables;
}

const TableKind* FindTable(std::string_view name) {
    // The name must match exactly, case included.
    for (const TableKind& table : Tables())
        if (name == table.name) return &table;
    return nullptr;
}

std::vector<const TableKind*> TablesInDefaultFileOrder() {
    return OrderedBy(&TableKind::defaultFileStep);
}

std::vector<const TableKind*> TablesInMenuOrder() {
    return OrderedBy(&TableKind::menuPosition);
}

} // namespace zantor::canopen

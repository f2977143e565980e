// The EMCY word editor's save of 2 x 1000 words, against pugixml building and writing the same
// document in the same run, both saves flushed to the disk alike.

#include "BenchSupport.h"
#include "canopen/EmcyWordForm.h"
#include "workspace/Workspace.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

namespace {

using namespace zantor;

constexpr std::size_t kWordsPerList = 1000;

bench::ScratchFolder& Folder() {
    static bench::ScratchFolder folder;
    return folder;
}

// Both lists full, their keys in descending order so the save has to sort every word.
void Fill(EmcyWordForm& form) {
    for (std::size_t list = 0; list < EmcyWordForm::kListCount; ++list) {
        EmcyWordForm::Page& page = form.page(list);
        for (std::size_t n = 0; n < kWordsPerList; ++n) {
            TClWEmcy word;
            word.index_addrm = "0x" + std::to_string(2000 + n % 100);
            word.subindex = std::to_string(n % 7);
            word.devid = std::to_string(kWordsPerList - n);
            for (std::size_t bit = 0; bit < TClWEmcy::kBitCount; ++bit)
                word.bits[bit] = {"0xFF", std::to_string(bit), std::to_string(bit * 16 + 3)};
            page.words.push_back(std::move(word));
            page.labels.push_back(std::to_string(n));
        }
    }
}

void EmcyWordFormSave(benchmark::State& state) {
    Workspace workspace;
    workspace.OpenFolder(Folder().path().string());
    bench::LoggingPrompter prompter;
    bench::NoChooser chooser;
    EmcyWordForm form(workspace, prompter, chooser);
    Fill(form);
    for (auto _ : state) {
        if (!form.Ok()) state.SkipWithError("the save failed");
    }
}

// The same document, built in the order the form writes it and saved by pugixml alone.
void PugixmlBuildAndWrite(benchmark::State& state) {
    Workspace workspace;
    bench::LoggingPrompter prompter;
    bench::NoChooser chooser;
    EmcyWordForm form(workspace, prompter, chooser);
    Fill(form);
    const std::vector<std::string>& names = EmcyWordAttributes();
    const std::filesystem::path out = Folder() / "pugixml.xml";
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child(EmcyWordForm::kTableName);
        for (std::size_t list = 0; list < EmcyWordForm::kListCount; ++list) {
            const std::vector<TClWEmcy>& words = form.page(list).words;
            for (auto word = words.rbegin(); word != words.rend(); ++word) {
                pugi::xml_node row = root.append_child("row");
                row.append_attribute(names[0].c_str()).set_value(word->index_addrm.c_str());
                row.append_attribute(names[1].c_str()).set_value(word->subindex.c_str());
                row.append_attribute(names[2].c_str()).set_value(list == 0 ? "0" : "1");
                row.append_attribute(names[3].c_str()).set_value(word->devid.c_str());
                for (std::size_t bit = 0; bit < TClWEmcy::kBitCount; ++bit) {
                    row.append_attribute(names[4 + 3 * bit].c_str()).set_value(word->bits[bit].b0.c_str());
                    row.append_attribute(names[5 + 3 * bit].c_str()).set_value(word->bits[bit].b1.c_str());
                    row.append_attribute(names[6 + 3 * bit].c_str())
                        .set_value(word->bits[bit].poscomp.c_str());
                }
            }
        }
        if (!bench::SaveFlushed(doc, out)) state.SkipWithError("the save failed");
    }
}

BENCHMARK(EmcyWordFormSave)->Unit(benchmark::kMillisecond);
BENCHMARK(PugixmlBuildAndWrite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv, {{"EmcyWordFormSave", "PugixmlBuildAndWrite"}});
}

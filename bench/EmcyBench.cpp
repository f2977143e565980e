// The EMCY word editor's save of 2 x 1000 words, against the save set writing the same bytes, in the
// same run. The ratio is printed after the medians.

#include "BenchSupport.h"
#include "canopen/EmcyWordForm.h"
#include "workspace/Workspace.h"

#include <benchmark/benchmark.h>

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

std::filesystem::path Saved() {
    Workspace workspace;
    workspace.OpenFolder(Folder().path().string());
    bench::LoggingPrompter prompter;
    bench::NoChooser chooser;
    EmcyWordForm form(workspace, prompter, chooser);
    Fill(form);
    form.Ok();
    return workspace.Files().emcyword();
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

void WriteSameBytes(benchmark::State& state) {
    bench::WriteSameBytesLoop(state, Saved());
}

BENCHMARK(EmcyWordFormSave)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv, {{"EmcyWordFormSave", "WriteSameBytes"}});
}

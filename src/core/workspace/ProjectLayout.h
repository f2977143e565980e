#pragma once

#include <filesystem>
#include <string>

namespace zantor {

// Where things live in the program folder and in a project folder. The one place these names
// are spelled: the workspace, the forms and the command line all take them from here.
namespace layout {

inline constexpr const char* kMasterFolder = "MASTER";
inline constexpr const char* kProjectsFolder = "PROJECTS";
inline constexpr const char* kBinFolder = "bin";
inline constexpr const char* kTemplateName = "KS40913RT.sx";
inline constexpr const char* kNewFirmwarePrefix = "New_";

// The seven project files.
inline constexpr const char *kPargen = "pargen.xml", *kSdo = "sdo.xml", *kEmcyDef = "emcydef.xml",
                            *kEmcyWord = "emcyword.xml", *kRpdoDef = "rpdodef.xml", *kSdoPdo = "sdopdo.xml",
                            *kCobId = "CanCanCobID.xml";
inline constexpr const char* kProjectFileNames[] = {kPargen,    kSdo,    kEmcyDef, kEmcyWord,
                                                    kRpdoDef,   kSdoPdo, kCobId};

// The name of the new firmware built from a template: "New_" + the template's file name.
inline std::string NewFirmwareName(const std::filesystem::path& templateFile) {
    return kNewFirmwarePrefix + templateFile.filename().string();
}

// A project folder's files. Each is folder / name; the workspace hands out a folder that ends in the
// separator, so its paths stay folder + "/" + name even for an empty folder.
struct ProjectFiles {
    std::filesystem::path folder;

    std::filesystem::path file(const char* name) const { return folder / name; }
    std::filesystem::path pargen() const { return file(kPargen); }
    std::filesystem::path sdo() const { return file(kSdo); }
    std::filesystem::path emcydef() const { return file(kEmcyDef); }
    std::filesystem::path emcyword() const { return file(kEmcyWord); }
    std::filesystem::path rpdodef() const { return file(kRpdoDef); }
    std::filesystem::path sdopdo() const { return file(kSdoPdo); }
    std::filesystem::path cobid() const { return file(kCobId); }
    std::filesystem::path bin() const { return file(kBinFolder); }
    std::filesystem::path newFirmware(const std::filesystem::path& templateFile) const {
        return folder / NewFirmwareName(templateFile);
    }
};

} // namespace layout
} // namespace zantor

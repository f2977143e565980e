// Where zantor-cli keeps MASTER/ and PROJECTS/: beside a portable copy, in the user's data folder when
// installed, or in the folder --data-dir names. Each case runs a copy of the program in its own layout.

#include "CliSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace zantor::test;

namespace {

// Each Layout owns a fresh temporary folder that holds its own copy of the program, so whatever
// the program finds beside itself belongs to this case alone.
struct Layout {
    TempDir dir;
    fs::path program;

    // Installed: prefix/bin/zantor-cli beside prefix/share/zantor, as the package lays it out.
    explicit Layout(bool installed) {
        // The portable layout puts the program in dir/portable with nothing beside it. The
        // installed layout puts it in dir/prefix/bin and adds dir/prefix/share/zantor, which is
        // the only other difference between the two.
        const fs::path bin = installed ? dir / "prefix/bin" : dir / "portable";
        fs::create_directories(bin);
        if (installed) fs::create_directories(dir / "prefix/share/zantor");
        program = bin / "zantor-cli";
        fs::copy_file(ZANTOR_CLI, program);
    }

    // env: words for env(1) before the program, e.g. "-u XDG_DATA_HOME HOME=/h".
    RunResult Run(const std::string& env, const std::string& arguments) const {
        // The command changes into the layout's folder first, so relative paths such as --data-dir
        // chosen resolve below it. The env words stay unquoted, so the shell splits them into
        // separate env arguments, while the program path is single-quoted.
        const std::string command = "cd '" + dir.path().string() + "' && env " + env + " '" +
                                    program.string() + "' " + arguments + " >stdout.txt 2>stderr.txt";
        const int status = std::system(command.c_str());
        // WEXITSTATUS takes the program's exit code out of the status that std::system returns
        // from the shell.
        RunResult result{WEXITSTATUS(status), ReadText(dir / "stdout.txt"), ReadText(dir / "stderr.txt")};
        // Deleting the captured output means the next Run in the same layout starts without old
        // captures.
        fs::remove(dir / "stdout.txt");
        fs::remove(dir / "stderr.txt");
        return result;
    }
};

} // namespace

TEST(CliDataFolder, VersionNamesTheFolderInUse) {
    struct Case {
        const char* what;
        bool installed;
        std::string env, arguments;
        std::string folder; // below the test folder
    } cases[] = {
        {"portable copy", false, "-u XDG_DATA_HOME HOME=/nowhere", "--version", "portable"},
        {"portable, XDG set", false, "HOME=/nowhere XDG_DATA_HOME=/xdg", "--version", "portable"},
        {"installed, XDG", true, "HOME=/nowhere XDG_DATA_HOME=@/xdg", "--version", "xdg/zantor"},
        {"installed, HOME", true, "-u XDG_DATA_HOME HOME=@/home", "--version", "home/.local/share/zantor"},
        {"installed, relative XDG", true, "HOME=@/home XDG_DATA_HOME=xdg", "--version",
         "home/.local/share/zantor"},
        {"--data-dir first", true, "HOME=@/home", "--data-dir chosen --version", "chosen"},
        {"--data-dir after", false, "HOME=@/home", "--version --data-dir=chosen/", "chosen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout layout(c.installed);
        const std::string root = layout.dir.path().string();
        std::string env = c.env;
        // Each '@' becomes the layout's folder, so an env entry can name an absolute path inside
        // it: HOME=@/home turns into HOME=<root>/home.
        for (std::size_t at; (at = env.find('@')) != std::string::npos;)
            env.replace(at, 1, root);
        RunResult r = layout.Run(env, c.arguments);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The expected folder is normalized, so --data-dir=chosen/ must print as <root>/chosen
        // without the trailing slash. The cases also show that a portable copy keeps its data
        // beside itself even with XDG_DATA_HOME set, and that a relative XDG_DATA_HOME falls back
        // to HOME.
        EXPECT_EQ(r.out, std::string("zantor-cli ") + ZANTOR_VERSION_TEXT + "\ndata folder: " +
                             (layout.dir.path() / c.folder).lexically_normal().string() + "\n");
        // Asking is not a first start: nothing is made.
        EXPECT_FALSE(fs::exists(layout.dir / "home")) << "nothing made by --version";
    }
}

TEST(CliDataFolder, NewAndUpdateUseTheDataFolderByDefault) {
    const fs::path samples = ZANTOR_SAMPLES;
    for (bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "installed" : "portable");
        Layout layout(installed);
        // HOME points into the layout and XDG_DATA_HOME is unset, so an installed copy must use
        // home/.local/share/zantor. The path is single-quoted for the shell.
        const std::string env = "-u XDG_DATA_HOME HOME='" + (layout.dir / "home").string() + "'";
        const fs::path data =
            installed ? layout.dir / "home/.local/share/zantor" : layout.program.parent_path();

        RunResult made = layout.Run(env, "new Plant7");
        ASSERT_EQ(made.exitCode, 0) << made.err;
        // new prints the full path of the project it made, below the data folder's PROJECTS.
        EXPECT_EQ(made.out, (data / "PROJECTS/Plant7").string() + "\n");
        EXPECT_TRUE(fs::is_regular_file(data / "PROJECTS/Plant7/pargen.xml"));

        // The template is the data folder's MASTER/KS40913RT.sx unless --template names another.
        fs::remove_all(data / "PROJECTS/Plant7");
        fs::copy(samples / "PROJECTS/Demo", data / "PROJECTS/Plant7", fs::copy_options::recursive);
        // With no MASTER folder yet, update must fail with exit 1 and name the default template
        // path it looked for.
        RunResult missing = layout.Run(env, "update --device 0 --project '" + (data / "PROJECTS/Plant7").string() + "'");
        EXPECT_EQ(missing.exitCode, 1);
        EXPECT_NE(missing.err.find((data / "MASTER/KS40913RT.sx").string()), std::string::npos) << missing.err;
        fs::create_directories(data / "MASTER");
        fs::copy_file(samples / "MASTER/KS40913RT.sx", data / "MASTER/KS40913RT.sx");
        RunResult updated =
            layout.Run(env, "update --device 0 --project '" + (data / "PROJECTS/Plant7").string() + "'");
        EXPECT_EQ(updated.exitCode, 0) << updated.err;
        // update writes its firmware into the project, named New_ followed by the template's file
        // name.
        EXPECT_TRUE(fs::is_regular_file(data / "PROJECTS/Plant7/New_KS40913RT.sx"));
    }
}

#include "hosts/window/desktop_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "support/temp_folder.h"

namespace ondefica {
namespace {

// Sets the environment for one test and puts the old one back.
class Environment {
  public:
    void set(const std::string& name, const char* value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }
    ~Environment() {
        for (const auto& [name, value] : saved_) set(name, value ? value->c_str() : nullptr);
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(DesktopFolders, StateFolderFollowsTheBaseFolders) {
    TempFolder home("home");
    Environment env;
    env.set("HOME", home.path().c_str());
    env.set("XDG_STATE_HOME", nullptr);
    EXPECT_EQ(state_folder(), home.file(".local/state/ondefica"));
    env.set("XDG_STATE_HOME", "relative/is/ignored");
    EXPECT_EQ(state_folder(), home.file(".local/state/ondefica"));
    env.set("XDG_STATE_HOME", "/somewhere/state");
    EXPECT_EQ(state_folder(), "/somewhere/state/ondefica");
    env.set("XDG_STATE_HOME", nullptr);
    env.set("HOME", nullptr);
    EXPECT_EQ(state_folder(), std::nullopt);
}

TEST(DesktopFolders, PicturesFolderAsTheUserDirsFileNamesIt) {
    TempFolder home("home");
    Environment env;
    env.set("HOME", home.path().c_str());
    env.set("XDG_CONFIG_HOME", nullptr);
    const std::string h = home.path().string();
    std::filesystem::create_directories(home / ".config");
    struct Case {
        const char* file;  // nullptr: no user-dirs file
        std::string folder;
    } cases[] = {
        {nullptr, h},
        {"# a comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Imagens\"\n",
         h + "/Imagens"},
        {"XDG_PICTURES_DIR=\"/srv/fotos/\"\n", "/srv/fotos"},
        {"XDG_PICTURES_DIR=\"relative\"\n", h},
        {"XDG_PICTURES_DIR=\"$HOME/unterminated\n", h},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(home / ".config/user-dirs.dirs");
        if (c.file) std::ofstream(home / ".config/user-dirs.dirs") << c.file;
        EXPECT_EQ(pictures_folder(), c.folder) << (c.file ? c.file : "(none)");
    }
    // A FIFO nobody writes, an endless device or a folder in its place is no folders file:
    // the home folder at once, never a wait or a read without end.
    const auto file = home / ".config/user-dirs.dirs";
    const std::function<void()> odd_files[] = {
        [&] { mkfifo(file.c_str(), 0600); },
        [&] { std::filesystem::create_symlink("/dev/zero", file); },
        [&] { std::filesystem::create_directory(file); },
    };
    for (const auto& make : odd_files) {
        std::filesystem::remove(file);
        make();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(pictures_folder(), h);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    std::filesystem::remove(file);
    // XDG_CONFIG_HOME moves the file
    TempFolder config("config");
    std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    env.set("XDG_CONFIG_HOME", config.path().c_str());
    EXPECT_EQ(pictures_folder(), h + "/Bilder");
}

TEST(DesktopFolders, NewFilesNeverReplaceEarlierOnes) {
    TempFolder folder("new-files");
    const std::string pictures = folder.file("Imagens");  // made when missing
    Message error;
    const auto first = create_new_file(pictures, "shot", ".png", error);
    const auto second = create_new_file(pictures, "shot", ".png", error);
    const auto third = create_new_file(pictures, "shot", ".png", error);
    ASSERT_TRUE(first && second && third) << english(error);
    EXPECT_EQ(*first, pictures + "/shot.png");
    EXPECT_EQ(*second, pictures + "/shot-2.png");
    EXPECT_EQ(*third, pictures + "/shot-3.png");

    // a folder that cannot be made: a file is in the way (for root too)
    ASSERT_TRUE(folder.write("plain-file", "x"));
    const std::string locked = folder.file("plain-file") + "/Imagens";
    EXPECT_FALSE(create_new_file(locked, "shot", ".png", error));
    EXPECT_NE(english(error).find("cannot write in " + locked), std::string::npos)
        << english(error);
}

TEST(DesktopFolders, WindowPlaceReadsBackAndRefusesDamage) {
    TempFolder folder("place");
    const std::string file = folder.file("state/window");
    const WindowPlace place{12, 34, 1280, 1000, true};
    ASSERT_TRUE(write_window_place(file, place));
    EXPECT_EQ(read_window_place(file), place);
    for (const char* damaged :
         {"", "window 1 2 3\n", "window 1 2 -5 4 0\n", "pane 1 2 3 4 0\n", "window 1 2 3 4 7\n"}) {
        ASSERT_TRUE(folder.write("damaged", damaged));
        EXPECT_EQ(read_window_place(folder.file("damaged")), std::nullopt) << damaged;
    }
    EXPECT_EQ(read_window_place(folder.file("missing")), std::nullopt);
    // A state folder that cannot be made (a file stands in its way) is a failure, told.
    ASSERT_TRUE(folder.write("plain-file", "x"));
    EXPECT_FALSE(write_window_place(folder.file("plain-file") + "/window", place));
}

TEST(DesktopFolders, TheWindowPlaceIsReadBoundedAndWrittenThroughNoLink) {
    TempFolder folder("place");
    const std::string state = folder.file("state");
    std::filesystem::create_directories(state);
    const std::string file = state + "/window";
    const WindowPlace place{300, 300, 640, 480, false};
    // A link where an earlier run wrote its new file, and copies a crash may leave: none is
    // written through or stands in the way.
    ASSERT_TRUE(folder.write("target", "precious\n"));
    std::filesystem::create_symlink(folder / "target", state + "/window.new");
    ASSERT_TRUE(folder.write("state/window.XXXXXX", "left by a crash\n"));
    ASSERT_TRUE(write_window_place(file, place));
    EXPECT_EQ(read_window_place(file), place);
    std::ifstream target(folder / "target");
    std::string kept;
    std::getline(target, kept);
    EXPECT_EQ(kept, "precious");
    EXPECT_TRUE(std::filesystem::is_symlink(state + "/window.new"));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(state)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 3) << "a temporary file was left behind";

    // A huge sparse file, a FIFO, a device: no place, at once and without reading them.
    const std::string sparse = folder.file("sparse");
    {
        std::ofstream out(sparse);
        out << "window 1 2 640 480 0\n";
    }
    std::filesystem::resize_file(sparse, std::uintmax_t{1} << 30);
    ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0644), 0);
    for (const std::string& damaged : {sparse, folder.file("fifo"), std::string("/dev/zero")}) {
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(read_window_place(damaged), std::nullopt) << damaged;
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200)) << damaged;
    }
}

}  // namespace
}  // namespace ondefica

// ghostridge-chapterpics: renders the chapter cards' pictures from the race scenes into an assets
// folder (ASSETS_DIR/UI/Chapters/Chapter{1..4}.png), with the game's own content from there.

#include "platform/core/Debug.h"
#include "tools/chapterpics/ChapterPicture.h"

#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        std::cerr << "usage: ghostridge-chapterpics ASSETS_DIR\n"
                     "Renders each race scene's picture for the chapter cards into ASSETS_DIR/UI/Chapters.\n";
        return argc == 2 ? 0 : 2;
    }
    Debug::SetEchoToStderr(false);
    const std::filesystem::path assets = argv[1];
    for (int scene = 1; scene <= chapterpics::kScenes; ++scene) {
        ImageRGBA picture;
        std::string error;
        if (!chapterpics::Render(scene, assets.string(), picture, error)) {
            std::cerr << "ghostridge-chapterpics: " << error << '\n';
            return 1;
        }
        const std::filesystem::path file = assets / (chapterpics::SpritePath(scene) + ".png");
        std::filesystem::create_directories(file.parent_path());
        // Written beside the target and renamed over it: a stopped run leaves the old picture.
        std::filesystem::path temporary = file;
        temporary += ".tmp";
        if (!ImageFile::WritePNG(temporary.string(), picture, &error)) {
            std::cerr << "ghostridge-chapterpics: " << error << '\n';
            return 1;
        }
        std::error_code ec;
        std::filesystem::rename(temporary, file, ec);
        if (ec) {
            std::cerr << "ghostridge-chapterpics: cannot replace " << file.string() << ": " << ec.message()
                      << '\n';
            return 1;
        }
        std::cout << file.string() << ": " << picture.width << " x " << picture.height << ", "
                  << std::filesystem::file_size(file) << " bytes\n";
    }
    return 0;
}

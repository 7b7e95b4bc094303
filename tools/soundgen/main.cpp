// ghostridge-soundgen: synthesizes every sound of the game into an assets folder.

#include "tools/soundgen/SoundCatalog.h"

#include <iostream>
#include <string>

// Takes exactly one argument, the folder. Exits with 0 on success or when that argument asks for
// help, 1 when a sound cannot be written and 2 on a wrong argument count.
int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        std::cerr
            << "usage: ghostridge-soundgen ASSETS_DIR\n"
               "Writes the game's music (Ogg Vorbis), effects and engine loops (WAV) under ASSETS_DIR/Sounds.\n";
        return argc == 2 ? 0 : 2;
    }
    std::string error;
    if (!soundgen::SoundCatalog::WriteAll(argv[1], std::cout, error)) {
        std::cerr << "ghostridge-soundgen: " << error << '\n';
        return 1;
    }
    return 0;
}

// ghostridge-iconsgen: draws the UI's icons, panel shapes and the application icon.

#include "tools/iconsgen/IconCatalog.h"

#include <iostream>
#include <string>

// Takes one argument, the assets folder, and hands the drawing to WriteAll with standard output as
// its log. Help alone exits with 0 and a wrong argument count with 2, both after printing the
// usage; a failed write exits with 1.
int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        std::cerr << "usage: ghostridge-iconsgen ASSETS_DIR\n"
                     "Writes the UI icons (UI/Icons/*.png), panel shapes (UI/Shapes/*.png with 9-slice\n"
                     "descriptors UI/*.sprite.json) and UI/AppIcon.png under ASSETS_DIR.\n";
        return argc == 2 ? 0 : 2;
    }
    std::string error;
    if (!iconsgen::IconCatalog::WriteAll(argv[1], std::cout, error)) {
        std::cerr << "ghostridge-iconsgen: " << error << '\n';
        return 1;
    }
    return 0;
}

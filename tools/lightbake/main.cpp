// ghostridge-lightbake: bakes the light on the scenery props listed in a bake list and writes, under
// an assets folder, each prop's mesh with its lightmap coordinates, its lightmap and its template.

#include "tools/lightbake/PropBake.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        std::cerr << "usage: ghostridge-lightbake BAKE_LIST ASSETS_DIR\n"
                     "For every prop of BAKE_LIST (JSON) reads its mesh from ASSETS_DIR and writes\n"
                     "Meshes/Props/Baked/<name>.mesh.json, Lightmaps/<name>.png and Props/<name>.json.\n";
        return argc == 2 ? 0 : 2;
    }
    std::string error;
    if (!PropBake::Run(argv[1], argv[2], std::cout, error)) {
        std::cerr << "ghostridge-lightbake: " << error << '\n';
        return 1;
    }
    return 0;
}

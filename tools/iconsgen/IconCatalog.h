#pragma once
// Every picture of the game's UI: the icons ("UI/Icons/<name>"), the rounded shapes that panels
// and buttons are cut from ("UI/Shapes/<name>" with 9-slice descriptors beside them) and the
// application icon. Written into an assets folder at build time.

#include <ostream>
#include <string>
#include <vector>

namespace iconsgen {

class IconCatalog {
public:
    IconCatalog() = delete;
    // The icon names, in the order the docs list them.
    static const std::vector<std::string>& IconNames();
    static bool WriteAll(const std::string& assetsDir, std::ostream& log, std::string& error);
};

} // namespace iconsgen

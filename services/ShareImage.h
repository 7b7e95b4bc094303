#pragma once
// A picture to share: the texture, and its name, which becomes the stored picture's title.
// A missing name (not an empty one) is shared as "ShareImage".

#include <memory>
#include <optional>
#include <string>

class Texture2D;

struct ShareImage {
    std::shared_ptr<Texture2D> texture;
    std::optional<std::string> name;
};

/*
 * Turns resource files into sprites. RegisterLoader gives Resources one function for two
 * extensions: a descriptor goes to LoadDescriptor, and a PNG becomes a sprite of its whole image.
 * Both paths take the pixel size from ReadPngSize, and uv() later divides the pixel rect by that
 * stored size. A descriptor without a JSON object or a texture path yields null, while a malformed
 * rect, border or pixelsPerUnit is reported and keeps its default.
 */
#include "platform/ui/UISprite.h"

#include "platform/core/ContentError.h"
#include "platform/core/ContentJson.h"
#include "platform/core/OutsideFile.h"
#include "platform/core/Resources.h"

#include <nlohmann/json.hpp>

#include <filesystem>

using json = nlohmann::json;

Rect UISprite::uv() const {
    // An unknown size is zero, so this also keeps the divisions below from dividing by zero.
    if (textureSize.x <= 0 || textureSize.y <= 0)
        return {0, 0, 1, 1};
    // On a 256x128 texture the rect (64, 32, 128, 64) becomes (0.25, 0.25, 0.5, 0.5).
    return {rect.x / textureSize.x, rect.y / textureSize.y, rect.width / textureSize.x,
            rect.height / textureSize.y};
}

std::shared_ptr<UISprite> UISprite::FromTexture(std::string texturePath, Vector2 size) {
    auto s = std::make_shared<UISprite>();
    s->texture = std::move(texturePath);
    s->textureSize = size;
    s->rect = Rect(0, 0, size.x, size.y);
    return s;
}

bool UISprite::ReadPngSize(const std::string& filePath, Vector2& size) {
    std::string head;
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk name,
    // then width and height at 4 each.
    if (OutsideFile::ReadHead(filePath, 24, &head, nullptr) != OutsideFile::Status::Ok || head.size() < 24)
        return false;
    // Read as unsigned bytes, since 0x89 would be negative in a signed char and never match the
    // signature.
    const auto* h = reinterpret_cast<const unsigned char*>(head.data());
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i)
        if (h[i] != kSignature[i])
            return false;
    if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R')
        return false;
    // PNG stores integers with the high byte first: 00 00 01 00 is 256. Each byte is widened to
    // unsigned before the shift, so a high byte of 0x80 or more cannot overflow an int.
    const auto be32 = [&](int at) {
        return (static_cast<unsigned>(h[at]) << 24) | (static_cast<unsigned>(h[at + 1]) << 16) |
               (static_cast<unsigned>(h[at + 2]) << 8) | static_cast<unsigned>(h[at + 3]);
    };
    size = Vector2(static_cast<float>(be32(16)), static_cast<float>(be32(20)));
    return size.x > 0 && size.y > 0;
}

namespace {

// The main root is tried before the extra roots, and the first match wins; an empty string means
// no root has the file.
std::string FindPng(const std::string& resourcePath) {
    std::error_code ec;
    std::filesystem::path file = std::filesystem::path(Resources::root()) / (resourcePath + ".png");
    if (std::filesystem::is_regular_file(file, ec))
        return file.string();
    for (const std::string& root : Resources::extraRoots()) {
        file = std::filesystem::path(root) / (resourcePath + ".png");
        if (std::filesystem::is_regular_file(file, ec))
            return file.string();
    }
    return {};
}

// Needs exactly n numbers. A failure midway leaves out partly filled, so callers use it only after
// true.
bool ReadNumbers(const json& v, float* out, size_t n) {
    if (!v.is_array() || v.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (!ContentJson::Float(v[i], &out[i]))
            return false;
    return true;
}

std::shared_ptr<Asset> LoadDescriptor(const std::string& file, const std::string& path) {
    const std::string shown = path + ".sprite.json";
    std::string text;
    if (!OutsideFile::ReadContent(file, shown, OutsideFile::kContentBytes, &text))
        return nullptr;
    std::string syntax;
    const json tree = ContentJson::Parse(text, &syntax);
    if (tree.is_discarded() || !tree.is_object()) {
        ContentError::ReportMessage(shown,
                                    "is not a JSON object" + (syntax.empty() ? "" : " (" + syntax + ")"));
        return nullptr;
    }
    auto sprite = std::make_shared<UISprite>();
    if (!tree.contains("texture") || !tree["texture"].is_string()) {
        ContentError::Report(shown, ".texture", "a texture resource path", "nothing");
        return nullptr;
    }
    sprite->texture = tree["texture"].get<std::string>();
    // The result is ignored on purpose: with no readable PNG the sprite still loads, and a
    // textureSize in the descriptor overrides whatever the header gave.
    if (const std::string png = FindPng(sprite->texture); !png.empty())
        UISprite::ReadPngSize(png, sprite->textureSize);
    if (float f[2]; tree.contains("textureSize") && ReadNumbers(tree["textureSize"], f, 2))
        sprite->textureSize = Vector2(f[0], f[1]);
    // Has to follow both size sources, because a descriptor without a rect covers the final
    // texture size.
    sprite->rect = Rect(0, 0, sprite->textureSize.x, sprite->textureSize.y);
    if (tree.contains("rect")) {
        if (float f[4]; ReadNumbers(tree["rect"], f, 4))
            sprite->rect = Rect(f[0], f[1], f[2], f[3]);
        else
            ContentError::Report(shown, ".rect", "[x, y, width, height]",
                                 ContentJson::Describe(tree["rect"]));
    }
    if (tree.contains("border")) {
        if (float f[4]; ReadNumbers(tree["border"], f, 4))
            sprite->border = Vector4(f[0], f[1], f[2], f[3]);
        else
            ContentError::Report(shown, ".border", "[left, bottom, right, top]",
                                 ContentJson::Describe(tree["border"]));
    }
    if (tree.contains("pixelsPerUnit")) {
        // Zero and negative values are refused along with non-numbers, so the default of 100
        // stays.
        if (float ppu = 0; ContentJson::Float(tree["pixelsPerUnit"], &ppu) && ppu > 0)
            sprite->pixelsPerUnit = ppu;
        else
            ContentError::Report(shown, ".pixelsPerUnit", "a positive number",
                                 ContentJson::Describe(tree["pixelsPerUnit"]));
    }
    return sprite;
}

} // namespace

void UISprite::RegisterLoader() {
    if (Resources::HasLoader(typeid(UISprite)))
        return;
    Resources::RegisterLoader(typeid(UISprite), {".sprite.json", ".png"},
                              [](const std::string& file, const std::string& path) -> std::shared_ptr<Asset> {
                                  // 12 is the length of ".sprite.json"; testing the size first
                                  // keeps the subtraction from wrapping on a shorter name.
                                  if (file.size() > 12 &&
                                      file.compare(file.size() - 12, 12, ".sprite.json") == 0)
                                      return LoadDescriptor(file, path);
                                  Vector2 size;
                                  if (!ReadPngSize(file, size)) {
                                      ContentError::ReportMessage(path + ".png", "is not a readable PNG");
                                      return nullptr;
                                  }
                                  // The sprite's texture is the resource path without its
                                  // extension, the same form a descriptor's "texture" has.
                                  return FromTexture(path, size);
                              });
}

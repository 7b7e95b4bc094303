#pragma once
// Base of everything loaded by resource path and cached by Resources (templates, text, meshes,
// materials, textures, clips). Assets are shared: whoever holds one keeps it alive.

#include <string>

class Asset {
public:
    virtual ~Asset() = default;
    const std::string& resourcePath() const { return m_resourcePath; }
    void SetResourcePath(std::string path) { m_resourcePath = std::move(path); }

private:
    std::string m_resourcePath;
};

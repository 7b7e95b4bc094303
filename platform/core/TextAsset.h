#pragma once
// The text of a file under assets/ (.json or .txt), loaded as it is.

#include "platform/core/Asset.h"

#include <string>

class TextAsset final : public Asset {
public:
    explicit TextAsset(std::string text) : m_text(std::move(text)) {}
    const std::string& text() const { return m_text; }
    // The file name without folder and extension ("English" for "LocalizedString/English").
    std::string name() const;

private:
    std::string m_text;
};

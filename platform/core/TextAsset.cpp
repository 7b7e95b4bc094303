/*
 * Derives an asset's name from its resource path by keeping what follows the last slash.
 */
#include "platform/core/TextAsset.h"

std::string TextAsset::name() const {
    const std::string& p = resourcePath();
    const size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

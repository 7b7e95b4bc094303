#pragma once
// A scene being read and parsed on a loading thread (engine internal).

#include "platform/core/AsyncOperation.h"

#include <future>
#include <memory>
#include <string>

class Template;

class SceneLoad final : public AsyncOperation {
public:
    int buildIndex = -1;
    std::future<std::shared_ptr<Template>> parsed;
};

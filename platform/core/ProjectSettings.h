#pragma once
// Tags, the 32 named layers and the layer collision matrix, from assets/ProjectSettings.json.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class ProjectSettings {
public:
    static bool Load(const std::string& filePath);
    static void Reset(); // built-in defaults
    static const std::vector<std::string>& tags();
    static bool IsTag(std::string_view tag);
    static const std::string& LayerName(int layer); // "" when unnamed
    // Whether layers a and b collide (symmetric).
    static bool LayersCollide(int a, int b);
    static void SetLayersCollide(int a, int b, bool collide);
    static uint32_t CollisionMask(int layer); // bit i set when layer collides with i
};

class LayerMask {
public:
    static int NameToLayer(std::string_view name); // -1 when unknown
    static std::string LayerToName(int layer);
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
    static constexpr uint32_t Everything = 0xFFFFFFFFu;
};

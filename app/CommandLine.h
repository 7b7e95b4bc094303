#pragma once
// The ghostridge command line.

#include <optional>
#include <string>
#include <vector>

struct LaunchOptions {
    bool headless = false;
    bool offscreen = false;
    bool fullscreen = false;
    bool windowed = false;
    bool touch = false;
    bool noAds = false;
    bool verbose = false; // developer log lines on the console too
    int width = 1280;
    int height = 720;
    int frames = -1; // run until quit
    std::string screenshot;
    std::string script;
    std::string dataDir;
    std::string quality; // --quality auto|full|low ("" = the renderer's own choice)
    int chapter = 0; // --level C-L
    int level = 0;
    int car = 0;        // --car N (0 = the stored choice)
    std::string editor; // --editor C-L, FILE or new: the level editor on that map
    std::string play;   // --play FILE: a map of the player's own, copied into Levels/ and raced
    std::string server; // --server URL: online records with this server, this run only
    bool help = false;
};

struct ParseResult {
    std::optional<LaunchOptions> options; // empty on an error
    std::string error;
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

/*
 * Turns the words of the command line into one LaunchOptions value, or into a single message
 * saying which word was wrong. ParseCommandLine walks the arguments once from left to right, takes
 * an option's value from the argument after it, and gives up at the first bad one. Numbers go
 * through ParseInt and pairs such as 1280x720 through ParsePair. Options that exclude each other
 * are compared after the walk, so the order they were typed in does not matter.
 */
#include "app/CommandLine.h"

#include "app/ScriptRunner.h"
#include "platform/render/RenderQuality.h"
#include "platform/services/RecordsClient.h"

#include <charconv>

namespace {
bool ParseInt(const std::string& s, int& out, int min, int max) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars takes no leading space or plus sign and stops at the first character it cannot
    // use, so the end test turns down 12x; an empty string gives an error code. out is written
    // only on success and keeps its old value otherwise.
    if (ec != std::errc() || end != s.data() + s.size() || v < min || v > max)
        return false;
    out = v;
    return true;
}

bool ParsePair(const std::string& s, char sep, int& a, int& b, int minA, int minB) {
    const size_t at = s.find(sep);
    // The split is at the first separator: 1280x720 gives 1280 and 720, while 1-3-2 leaves 3-2 on
    // the right and fails. a may already be written when b is refused, so a caller has to drop
    // both on false.
    return at != std::string::npos && ParseInt(s.substr(0, at), a, minA, 1 << 20) &&
           ParseInt(s.substr(at + 1), b, minB, 1 << 20);
}
} // namespace

std::string UsageText() {
    return "usage: ghostridge [options]\n"
           "  --level C-L        start chapter C, level L (1-8) directly\n"
           "  --car N            race with car N (default: the car chosen in the menu)\n"
           "  --editor C-L|FILE  open the level editor on the map of level C-L or a map file\n"
           "  --editor new       open the level editor on a new level (saved in My levels)\n"
           "  --play FILE        copy a map file into My levels and race it\n"
           "  --windowed         play in a window (the default)\n"
           "  --fullscreen       play full screen (F11 toggles)\n"
           "  --size WxH         window size in pixels (default 1280x720)\n"
           "  --touch            use the touch controls (with the mouse)\n"
           "  --no-ads           show no house ads in this run\n"
           "  --headless         run without a window or GL: logic, physics and UI only\n"
           "  --offscreen        render with GL but without a display\n"
           "  --frames N         run N frames, then exit\n"
           "  --screenshot FILE  write a PNG of the last frame\n"
           "  --script FILE      run an automation script (see docs/automation.md)\n"
           "  --data-dir DIR     keep settings, progress, replays and the log in DIR\n"
           "  --quality Q        auto (the default: drops post-processing and resolution when\n"
           "                     frames draw too slowly), full or low\n"
           "  --verbose          print the developer log lines too (they always go to\n"
           "                     ghostridge.log in the data folder)\n"
           "  --server URL       online records with the records server at URL (http://host:port),\n"
           "                     for this run only\n"
           "  --help             show this text\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    LaunchOptions o;
    auto fail = [](std::string msg) { return ParseResult{std::nullopt, std::move(msg)}; };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i past the value as well, so the loop does not read it again as an option. False
        // means the option stood last and had no value.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Parsing goes on, so a bad option later on the line still returns an error instead of
            // the help flag.
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--offscreen") {
            o.offscreen = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--windowed") {
            o.windowed = true;
        } else if (a == "--touch") {
            o.touch = true;
        } else if (a == "--no-ads") {
            o.noAds = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--size") {
            if (!value(v) || !ParsePair(v, 'x', o.width, o.height, 64, 64))
                return fail("--size needs WxH, both at least 64, for example 1280x720");
        } else if (a == "--frames") {
            if (!value(v) || !ParseInt(v, o.frames, 0, 1 << 30))
                return fail("--frames needs a whole number of frames, 0 or more");
        } else if (a == "--screenshot") {
            if (!value(o.screenshot) || o.screenshot.empty())
                return fail("--screenshot needs a file name");
        } else if (a == "--script") {
            if (!value(o.script) || o.script.empty())
                return fail("--script needs a file name");
        } else if (a == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty())
                return fail("--data-dir needs a folder");
        } else if (a == "--quality") {
            // mode serves the check alone; the word itself is kept, and RunGame parses it again
            // for the renderer.
            RenderQuality::Mode mode;
            if (!value(o.quality) || !RenderQuality::ParseMode(o.quality, mode))
                return fail("--quality needs auto, full or low");
        } else if (a == "--level") {
            // ParsePair has only a wide upper bound, so the limit of 8 levels is tested here.
            // Whether the chapter exists is left to RunGame, which looks for its map.
            if (!value(v) || !ParsePair(v, '-', o.chapter, o.level, 1, 1) || o.level > 8)
                return fail("--level needs chapter-level, for example 1-3 (levels run 1 to 8)");
        } else if (a == "--editor") {
            int c = 0, l = 0;
            // Only a word with a dash but no slash or dot is held to the C-L form: 1-9 is refused,
            // my-map.txt passes as a file, and new passes because it has no dash. c and l are
            // thrown away, as the text is what is kept.
            if (!value(o.editor) || o.editor.empty() ||
                (o.editor.find('-') != std::string::npos && o.editor.find('/') == std::string::npos &&
                 o.editor.find('.') == std::string::npos && (!ParsePair(o.editor, '-', c, l, 1, 1) || l > 8)))
                return fail("--editor needs chapter-level (for example 1-3) or a map file");
        } else if (a == "--play") {
            if (!value(o.play) || o.play.empty())
                return fail("--play needs a map file");
        } else if (a == "--server") {
            if (!value(o.server) || !RecordsClient::IsServerUrl(o.server))
                return fail("--server needs the records server's address, for example http://127.0.0.1:8620");
        } else if (a == "--car") {
            if (!value(v) || !ParseInt(v, o.car, 1, 999))
                return fail("--car needs a car number, for example 6");
        } else {
            // Echoed with its control bytes escaped: a terminal must not act on them.
            return fail("unknown option '" +
                        ScriptRunner::Escaped(a.size() > 200 ? a.substr(0, 200) + "..." : a) +
                        "' (try --help)");
        }
    }
    // chapter starts at 0 and --level accepts 1 or more, so a value above 0 means --level was
    // given.
    if (!o.editor.empty() && o.chapter > 0)
        return fail("--editor and --level exclude each other (play-test from the editor with F5)");
    if (!o.play.empty() && (o.chapter > 0 || !o.editor.empty()))
        return fail("--play races a map file: it excludes --level and --editor");
    if (o.headless && o.offscreen)
        return fail("--headless and --offscreen exclude each other");
    if (o.fullscreen && o.windowed)
        return fail("--fullscreen and --windowed exclude each other");
    return {o, {}};
}

// ghostridge-replay: looks inside the game's replay files (a binary JSON tree) and builds them
// from JSON text, for debugging ghosts and for making the replays that ship with the game.
#include "platform/core/JSONBinary.h"
#include "platform/core/JSONNode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// These values are the statuses listed at the end of the help text below, so a change here must be
// made there too.
constexpr int kExitOk = 0;
constexpr int kExitFileError = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kUsage = R"(Usage: ghostridge-replay COMMAND ARGS...
Reads and writes the game's replay files (Replay_<world>_<level>.json, a binary JSON tree).

Commands:
  dump FILE         print the replay as readable JSON text
  info FILE         print its car ("CarID"), sample count ("PosData") and time ("GameTime")
  encode JSON OUT   write the JSON text file JSON as the replay file OUT
  --help            show this help

Exit status: 0 done, 1 a file could not be read, parsed or written, 2 bad usage.
)";

// Prints to stderr and hands back the status, so a command can end with "return Fail(...)" and
// stdout carries results only.
int Fail(const std::string& message) {
    std::cerr << "ghostridge-replay: " << message << "\n";
    return kExitFileError;
}

int Usage(const std::string& message) {
    std::cerr << "ghostridge-replay: " << message << "\n"
              << "Try 'ghostridge-replay --help'.\n";
    return kExitUsage;
}

// Nothing reaches stdout until the whole file has loaded, so a failed dump leaves a redirected
// output empty instead of half written.
int Dump(const std::string& path) {
    const JSONParseResult replay = JSONBinary::LoadFile(path);
    if (!replay.ok()) {
        return Fail(replay.error);
    }
    std::cout << replay.node.ToJsonText(2) << "\n";
    return kExitOk;
}

int Info(const std::string& path) {
    const JSONParseResult replay = JSONBinary::LoadFile(path);
    if (!replay.ok()) {
        return Fail(replay.error);
    }
    // The game reads a missing key as 0; say so rather than print a plausible 0.
    const JSONNode& root = replay.node;
    // Looking up an absent key still gives a node, one whose Exists() is false, so each lookup is
    // tested before its value is printed.
    const JSONNode& car = root["CarID"];
    const JSONNode& samples = root["PosData"];
    const JSONNode& time = root["GameTime"];
    std::cout << "car: " << (car.Exists() ? std::to_string(car.AsInt()) : "(missing)") << "\n";
    // There are three outcomes: an array prints its element count, another kind of value prints
    // "(not an array)", and an absent key prints "(missing)". None of them changes the exit
    // status.
    std::cout << "samples: "
              << (samples.IsArray() ? std::to_string(samples.Count())
                                    : (samples.Exists() ? "(not an array)" : "(missing)"))
              << "\n";
    std::cout << "time: " << (time.Exists() ? JSONNode::FormatFloat(time.AsFloat()) : "(missing)") << "\n";
    return kExitOk;
}

// The text is read and parsed in full before SaveFile is called, so malformed JSON ends the
// command without touching an existing OUT.
int Encode(const std::string& jsonPath, const std::string& outPath) {
    // Binary mode hands the bytes to the parser unchanged, with no newline translation on Windows.
    std::ifstream in(jsonPath, std::ios::binary);
    if (!in) {
        return Fail(jsonPath + ": cannot open: " + std::strerror(errno));
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return Fail(jsonPath + ": cannot read");
    }
    const JSONParseResult tree = JSONNode::FromJsonText(text);
    if (!tree.ok()) {
        return Fail(jsonPath + ": " + tree.error);
    }
    std::string error;
    if (!JSONBinary::SaveFile(outPath, tree.node, &error)) {
        return Fail(error);
    }
    return kExitOk;
}

} // namespace

int main(int argc, char** argv) {
    // Counts the command itself but not the program name, so "dump FILE" is 2 and "encode JSON
    // OUT" is 3. The exact counts are checked before argv is indexed, and surplus arguments are
    // refused.
    const int args = argc - 1;
    if (args < 1) {
        return Usage("no command given");
    }
    const std::string_view command = argv[1];
    // Requested help goes to stdout with status 0, while a missing command goes to stderr with
    // status 2. Arguments after --help are ignored.
    if (command == "--help" || command == "-h") {
        std::cout << kUsage;
        return kExitOk;
    }
    if (command == "dump" || command == "info") {
        if (args != 2) {
            return Usage(std::string(command) + " takes one FILE");
        }
        return command == "dump" ? Dump(argv[2]) : Info(argv[2]);
    }
    if (command == "encode") {
        if (args != 3) {
            return Usage("encode takes JSON and OUT");
        }
        return Encode(argv[2], argv[3]);
    }
    return Usage("unknown command '" + std::string(command) + "'");
}

/*
 * Checks how the command line and test scripts are parsed, without starting the game.
 * ParseCommandLine returns either options or an error, so the tests look at one and print or
 * search the other. The failure tests are tables of input and expected message part; a new rule
 * needs just one more row. Script errors are checked the same way through ScriptRunner::LoadText.
 */
#include "app/CommandLine.h"
#include "app/ScriptRunner.h"

#include <gtest/gtest.h>

TEST(CommandLineTest, ValidOptions) {
    const auto r =
        ParseCommandLine({"--headless", "--frames", "10", "--level", "2-7", "--car", "6", "--data-dir", "d",
                          "--size", "1024x768", "--script", "s.txt", "--quality", "full"});
    // Must be an ASSERT: the lines below dereference the options, which are empty after a parse
    // error.
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_TRUE(r.options->headless);
    EXPECT_EQ(r.options->frames, 10);
    // "2-7" is split into chapter 2 and level 7.
    EXPECT_EQ(r.options->chapter, 2);
    EXPECT_EQ(r.options->level, 7);
    EXPECT_EQ(r.options->car, 6);
    EXPECT_EQ(r.options->dataDir, "d");
    EXPECT_EQ(r.options->width, 1024);
    EXPECT_EQ(r.options->height, 768);
    EXPECT_EQ(r.options->script, "s.txt");
    EXPECT_EQ(r.options->quality, "full");
}

TEST(CommandLineTest, EditorTakesALevelOrAMapFile) {
    // The argument is kept as typed, whether it is a level, a path or the word "new"; nothing here
    // needs the files to exist.
    for (const std::string arg : {"1-3", "maps/Map2_1.json", "my-level.json", "new"}) {
        const auto r = ParseCommandLine({"--editor", arg});
        ASSERT_TRUE(r.options) << r.error;
        EXPECT_EQ(r.options->editor, arg);
    }
}

TEST(CommandLineTest, PlayTakesAMapFile) {
    const auto r = ParseCommandLine({"--play", "some folder/Hill.json"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->play, "some folder/Hill.json");
    // The usage text has to mention these forms too, so it cannot fall behind the parser
    // unnoticed.
    EXPECT_NE(UsageText().find("--play FILE"), std::string::npos);
    EXPECT_NE(UsageText().find("--editor new"), std::string::npos);
}

TEST(CommandLineTest, BadInputGetsAClearMessage) {
    // Only a part of each message is compared, so the rest of the wording may change. The row with
    // control characters expects them back as visible text: the single byte 0x1b comes out as the
    // four characters \x1b, so a bad option cannot send codes to the terminal.
    const std::pair<std::vector<std::string>, std::string> table[] = {
        {{"--frames"}, "--frames needs"},
        {{"--frames", "-3"}, "--frames needs"},
        {{"--frames", "ten"}, "--frames needs"},
        {{"--level", "1-9"}, "--level needs"},
        {{"--level", "0-1"}, "--level needs"},
        {{"--level", "13"}, "--level needs"},
        {{"--car", "0"}, "--car needs"},
        {{"--size", "800"}, "--size needs"},
        {{"--size", "10x10"}, "--size needs"},
        {{"--data-dir"}, "--data-dir needs"},
        {{"--quality", "fast"}, "--quality needs"},
        {{"--quality"}, "--quality needs"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--b\x1b[2Jogus\x07"}, "unknown option '--b\\x1b[2Jogus\\x07'"},
        // A number must be the whole argument.
        {{"--level", "1-3x"}, "--level needs"},
        {{"--frames", "10s"}, "--frames needs"},
        {{"--car", "6 "}, "--car needs"},
        {{"--size", "800x600px"}, "--size needs"},
        {{"--headless", "--offscreen"}, "exclude each other"},
        {{"--editor"}, "--editor needs"},
        {{"--editor", "1-9"}, "--editor needs"},
        {{"--editor", "1-2", "--level", "1-2"}, "exclude each other"},
        {{"--play"}, "--play needs a map file"},
        {{"--play", "a.json", "--level", "1-2"}, "excludes --level and --editor"},
        {{"--play", "a.json", "--editor", "new"}, "excludes --level and --editor"},
    };
    for (const auto& [args, message] : table) {
        const auto r = ParseCommandLine(args);
        // Prints the first argument on failure, so no row may have an empty argument list.
        EXPECT_FALSE(r.options) << args[0];
        EXPECT_NE(r.error.find(message), std::string::npos) << r.error;
    }
}

TEST(ScriptRunnerTest, ScriptErrorsNameTheLine) {
    const std::pair<std::string, std::string> table[] = {
        {"wait 3\nfly away\n", "s:2: unknown command 'fly'"},
        {"keydown Hyperspace\n", "s:1: unknown key 'Hyperspace'"},
        {"# comment\n\nwait soon\n", "s:3: wait needs"},
        {"wait\n", "s:1: wrong number of arguments for 'wait'"},
        {"expect-pref bool x 1\n", "s:1: expect-pref needs a type"},
        {"load\n", "s:1: wrong number of arguments for 'load'"},
    };
    for (const auto& [text, message] : table) {
        // A fresh runner for each row, so no commands carry over from the one before.
        ScriptRunner r;
        std::string error;
        EXPECT_FALSE(r.LoadText(text, "s", error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    ScriptRunner ok;
    std::string error;
    // Covers both forms of wait, a plain count and seconds with an "s", and a quoted argument that
    // contains a space.
    EXPECT_TRUE(ok.LoadText("load 0\nwait 2\nwait 0.5s\ntap Space\nkeydown Up\nexpect-log \"a b\"\nquit 0\n",
                            "s", error))
        << error;
}

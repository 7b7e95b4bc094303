/*
 * Builds the whole page as one string on each call and caches nothing. Render asks the store for
 * the top runs of each level the verifier knows, then for the top of the three totals boards.
 * Level and player names pass through Escape on their way into the markup; numbers and fixed
 * titles go in as they are.
 */
#include "server/RecordsPage.h"

#include "server/RecordStore.h"
#include "server/RunVerifier.h"

#include <cstdio>

namespace {
// Seconds only, never minutes: 83.5 gives "83.50 s".
std::string Time(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", seconds);
    return buf;
}
} // namespace

// Looks at each input byte once, so the ampersands it writes are not escaped again. The bytes of
// multi-byte UTF-8 characters match none of the cases and pass through unchanged.
std::string RecordsPage::Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string RecordsPage::Render(RecordStore& store, const RunVerifier& verifier, int physics) {
    std::string h;
    // Only a starting size to save reallocations; the string still grows beyond it.
    h.reserve(32 * 1024);
    h += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>Ghost Ridge records</title><style>"
         "body{font-family:sans-serif;margin:2em auto;max-width:60em;padding:0 "
         "1em;color:#222;background:#f6f3ea}"
         "h1{margin-bottom:0}p.note{color:#666;margin-top:.2em}"
         "section{display:inline-block;vertical-align:top;width:18em;margin:0 1em 1.5em 0}"
         "table{border-collapse:collapse;width:100%}td,th{padding:.15em .4em;text-align:left}"
         "th{border-bottom:1px solid #999}td.n{text-align:right}tr:nth-child(even){background:#ebe6d6}"
         "</style></head><body>\n<h1>Ghost Ridge records</h1>\n<p class=\"note\">Every run here was driven "
         "again "
         "by the server before it was ranked. Physics version " +
         std::to_string(physics) + ".</p>\n";
    h += "<h2>Levels</h2>\n";
    // The list comes from the verifier, not the store, so a level without runs still gets its
    // section.
    for (const auto& [level, facts] : verifier.levels()) {
        h += "<section id=\"level-" + Escape(level) + "\"><h3>" + Escape(level) + "</h3>";
        const std::vector<LevelEntry> top = store.TopOfLevel(level, physics, kRunsPerLevel);
        if (top.empty()) {
            // This branch closes the section itself, because continue skips the closing tags at
            // the end of the loop.
            h += "<p>No record yet.</p></section>\n";
            continue;
        }
        h += "<table><tr><th>#</th><th>Player</th><th>Time</th><th>Car</th></tr>";
        for (const LevelEntry& e : top)
            h += "<tr><td class=\"n\">" + std::to_string(e.rank) + "</td><td>" + Escape(e.name) +
                 "</td><td class=\"n\">" + Time(e.time) + "</td><td class=\"n\">" + std::to_string(e.car) +
                 "</td></tr>";
        h += "</table></section>\n";
    }
    // BoardName supplies the section's id and title its heading; the order here is the order on
    // the page.
    const struct {
        Board board;
        const char* title;
    } boards[] = {
        {Board::Levels, "Levels completed"}, {Board::Stars, "Stars"}, {Board::Medals, "Gold medals"}};
    h += "<h2>Totals</h2>\n";
    for (const auto& b : boards) {
        h += std::string("<section id=\"board-") + BoardName(b.board) + "\"><h3>" + b.title + "</h3>";
        // Ten rows here, whatever kRunsPerLevel says for the levels.
        const std::vector<BoardEntry> top = store.TopOfBoard(b.board, physics, 10);
        if (top.empty()) {
            h += "<p>Nobody yet.</p></section>\n";
            continue;
        }
        h += "<table><tr><th>#</th><th>Player</th><th>Score</th></tr>";
        for (const BoardEntry& e : top)
            h += "<tr><td class=\"n\">" + std::to_string(e.rank) + "</td><td>" + Escape(e.name) +
                 "</td><td class=\"n\">" + std::to_string(e.score) + "</td></tr>";
        h += "</table></section>\n";
    }
    h += "</body></html>\n";
    return h;
}

/*
 * Turns measured GL draw times into a quality level that only falls while a mode is kept. AddFrame
 * lets the settle frames pass, gathers a window of times and compares its median with the budget.
 * SetMode starts that cycle afresh, at the last level for Low and at level 0 otherwise, and with
 * Full or Low the level then stays put.
 */
#include "platform/render/RenderQuality.h"

#include <algorithm>

bool RenderQuality::ParseMode(std::string_view text, Mode& mode) {
    if (text == "auto")
        mode = Mode::Auto;
    else if (text == "full")
        mode = Mode::Full;
    else if (text == "low")
        mode = Mode::Low;
    else
        return false;
    return true;
}

const char* RenderQuality::ModeName(Mode mode) {
    switch (mode) {
    case Mode::Full:
        return "full";
    case Mode::Low:
        return "low";
    case Mode::Auto:
        break;
    }
    return "auto";
}

void RenderQuality::SetMode(Mode mode) {
    m_mode = mode;
    m_level = mode == Mode::Low ? kLevelCount - 1 : 0;
    m_settle = kSettleFrames;
    m_window.clear();
}

void RenderQuality::SetBudget(double ms) {
    m_budgetMs = ms;
}

void RenderQuality::AddFrame(double drawMs) {
    if (m_mode != Mode::Auto || m_level == kLevelCount - 1)
        return;
    if (m_settle > 0) {
        --m_settle;
        return;
    }
    if (m_window.capacity() < kWindowFrames)
        m_window.reserve(kWindowFrames);
    m_window.push_back(drawMs);
    if (static_cast<int>(m_window.size()) < kWindowFrames)
        return;
    // The median: a frame that loaded something or waited on the disk does not decide.
    std::nth_element(m_window.begin(), m_window.begin() + kWindowFrames / 2, m_window.end());
    const double median = m_window[kWindowFrames / 2];

    m_window.clear();
    if (median <= m_budgetMs)
        return;
    // One level per window at most: the refilled settle count means the next verdict takes 20
    // skipped and 15 measured frames, all at the new level.
    ++m_level;
    ++m_steps;
    m_lastMedian = median;
    m_settle = kSettleFrames;
}

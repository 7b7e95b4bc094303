#include "visual/FrameTimeHistory.h"

#include <algorithm>
#include <cmath>

FrameTimeHistory::FrameTimeHistory(double windowSeconds, size_t maxFrames)
    : m_window(windowSeconds), m_ms(std::max<size_t>(maxFrames, 1)), m_end(m_ms.size()) {
    m_sorted.reserve(m_ms.size());
}

void FrameTimeHistory::Add(double now, float ms) {
    if (m_count == m_ms.size()) { // full: the oldest makes room
        m_first = (m_first + 1) % m_ms.size();
        --m_count;
    }
    const size_t slot = (m_first + m_count) % m_ms.size();
    m_ms[slot] = ms;
    m_end[slot] = now;
    ++m_count;
    // Frames that ended before the window are dropped; the newest always stays.
    while (m_count > 1 && m_end[m_first] < now - m_window) {
        m_first = (m_first + 1) % m_ms.size();
        --m_count;
    }
}

FrameTimeHistory::Summary FrameTimeHistory::Summarize() const {
    Summary s;
    s.frames = m_count;
    if (m_count == 0)
        return s;
    m_sorted.clear();
    for (size_t i = 0; i < m_count; ++i)
        m_sorted.push_back(at(i));
    std::sort(m_sorted.begin(), m_sorted.end());
    // Nearest rank: the smallest time that at least that share of the frames stays within.
    const auto rank = [&](double q) {
        const size_t k = static_cast<size_t>(std::ceil(q * static_cast<double>(m_count)));
        return m_sorted[std::clamp<size_t>(k, 1, m_count) - 1];
    };
    s.median = rank(0.5);
    s.p99 = rank(0.99);
    s.worst = m_sorted.back();
    return s;
}

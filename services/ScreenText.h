#pragma once
// The two things every screen of the services does with its labels: a word from the string
// table (the key itself when the table has none), and a label's text set only when it changes
// (setting it lays the text out again).

#include "platform/core/Ref.h"

#include <string>

class Text;

namespace ScreenText {
std::string Words(const std::string& key);
void Show(const Ref<Text>& label, const std::string& value);
} // namespace ScreenText

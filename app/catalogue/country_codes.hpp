#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QStringView>

namespace tovra::app {

// The country a server name stands for, as two capital letters: the letters of a leading flag
// emoji (a pair of regional indicators, whether or not the pair is an assigned country), else
// the code of the first country key the trimmed, lower-cased name begins with ("germany",
// "almanya", "германия", ...). The name is read without its control characters and direction
// marks (withoutControls), as the screens show it. None for an empty name or no match.
std::optional<std::string> countryCode(std::string_view name);

// The two letters of the regional-indicator pair at the start of `text`; none unless its first
// two code points are both regional indicators (U+1F1E6 to U+1F1FF).
std::optional<std::string> leadingFlagLetters(QStringView text);

// The number of UTF-16 units such a pair takes.
inline constexpr qsizetype kFlagLength = 4;

}  // namespace tovra::app

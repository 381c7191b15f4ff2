#pragma once
// What a picture says about the run that drew it, in its PNG's text chunks:
// the program, the screen size it was given, the number format it computed
// in (where not the machine's), and the answers exactly as they were read,
// one a line. Typed again into that program on a screen of that size, in
// that format, the answers draw the same picture.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_line.hpp"
#include "host/png_file.hpp"

namespace fx {

inline constexpr const char* kProgramKeyword = "Software";  // the program's name
inline constexpr const char* kScreenKeyword = "Screen";     // "WIDTHxHEIGHT", when given
inline constexpr const char* kAnswersKeyword = "Answers";   // each answer and a line feed
// --precision's value ("double", "extended" or the bits), for every format
// but the machine's, so that a run with --precision single is a plain run.
inline constexpr const char* kPrecisionKeyword = "Precision";
// --bands' K, where other than 1, so that a run with --bands 1 is a plain run.
inline constexpr const char* kBandsKeyword = "Bands";

// The longest Answers text a picture records: what one PNG chunk holds
// (2^31 − 1 bytes) less its keyword and an international text's header.
// Every record up to it replays (replay reads it whole); longer answers,
// like those holding a zero byte, are left out, and with them the means
// to replay the run.
inline constexpr size_t kLongestAnswersText = 0x7FFFFFFF - 64;

// The answers as a file the program reads them back from: each followed by
// a line feed, and by a CR before it where the answer ends with one.
std::string AnswersText(const std::vector<std::string>& answers);

// The chunks for a run of `program`. Answers holding a zero byte, which no
// PNG text can, or longer than kLongestAnswersText, are left out.
std::vector<PngText> PictureText(std::string_view program, const std::optional<ScreenSize>& screen,
                                 const std::vector<std::string>& answers,
                                 const std::optional<Precision>& precision = std::nullopt,
                                 const std::optional<int>& bands = std::nullopt);

// "WIDTHxHEIGHT", as --screen takes it.
std::string ScreenSizeText(const ScreenSize& size);

}  // namespace fx

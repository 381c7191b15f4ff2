#pragma once
// Reading back what a picture says about the run that drew it (the text
// chunks of host/picture_text), for replay. The file is walked chunk by
// chunk without decoding the picture, every chunk's checksum checked; a
// file is taken only when it is a whole PNG whose chunks are sound and
// whose record is complete and within bounds, and whose answers hold no
// control character (a byte below 20h but TAB, CR and LF, or 7Fh): a piped
// run echoes its answers, and the terminal would obey one.
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/command_line.hpp"
#include "host/picture_text.hpp"

namespace fx {

// The longest text of each record chunk that is read. The answers are read
// up to host/picture_text's kLongestAnswersText, all that a program
// records: the programs take answers of any length, and every picture they
// write replays. A chunk is kept only as far as it is read, so a file
// takes no more memory than it holds.
inline constexpr size_t kLongestProgramText = 64;
inline constexpr size_t kLongestScreenText = 16;
inline constexpr size_t kLongestPrecisionText = 16;
inline constexpr size_t kLongestBandsText = 16;

struct PictureRecord {
  bool ok = false;
  std::string error;  // when not ok: what is wrong, for "FILE: <error>"
  std::string program;
  std::optional<ScreenSize> screen;
  std::optional<Precision> precision;  // --precision's value, when recorded
  std::optional<int> bands;            // --bands' K, when recorded
  std::string answers;  // each answer followed by a line feed
};

PictureRecord ReadPictureRecord(std::istream& file);

// Text read from a file as it may be shown on a terminal: any byte but a
// printable ASCII character as "?".
std::string Printable(std::string_view text);

}  // namespace fx

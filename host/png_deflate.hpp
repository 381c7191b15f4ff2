#pragma once
// A picture's image data as one zlib stream, made in blocks of rows that
// are deflated apart, on several cores at once, and joined.
//
// Each block is a raw deflate stream of its own rows alone, ended (but the
// last) with a sync flush: an empty stored block that is not final and ends
// on a byte boundary, so the next block's bits may follow it directly. The
// joined blocks are one valid deflate stream, whose checksum is the blocks'
// adler32s combined. Where the blocks end and how they are deflated (the
// level, the window, the strategy) are fixed constants and the row size
// alone, so the bytes depend only on the rows: never on how many threads
// made them, in what order, or on which machine.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fx {

// How many rows of `row_bytes` bytes go in one block: as many as fit in a
// quarter of a megabyte, one at least.
int RowsPerDeflateBlock(size_t row_bytes);

// The zlib stream (header, deflate data, adler32) of `rows` rows of
// `row_bytes` bytes each, row(y, out) writing row y's bytes at `out`, in
// pieces that, joined in order, are the stream: one a block, the header
// before the first and the checksum after the last. row runs on up to
// `threads` threads at once, once for each row, and must not throw. Raises
// std::bad_alloc or std::runtime_error where zlib fails.
std::vector<std::string> ZlibStreamInBlocks(int rows, size_t row_bytes,
                                            const std::function<void(int y, uint8_t* out)>& row,
                                            int threads);

}  // namespace fx

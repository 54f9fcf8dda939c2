/*
 * Builds a complete PNG file in memory, with a small deflate encoder of its own. The pixels are
 * laid out as rows of bytes, packed into a single deflate block, wrapped as a zlib stream and
 * framed in chunks. The two checksums cover different data: Adler-32 the rows before compression,
 * CRC-32 the chunk's type and the bytes as stored. The picture's size is not checked, so its
 * pixels must number width times height.
 */
#include "png_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// PNG and zlib want the high byte first, the reverse of the icon file's fields: 0x100 goes out as
// 00 00 01 00.
void PutU32BigEndian(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(value >> shift & 0xFF));
    }
}

// Works bit by bit from the lowest, without a table. The start value of all ones and the final
// inversion belong to the CRC that PNG prescribes.
std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
        }
    }
    return ~crc;
}

std::uint32_t Adler32(const std::vector<unsigned char>& data) {
    std::uint32_t low = 1;
    std::uint32_t high = 0;
    for (const unsigned char byte : data) {
        // Reducing at each step keeps both sums below 65536, so they fit side by side in the
        // result. The single byte 97 gives 98 in both, 0x00620062.
        low = (low + byte) % 65521;
        high = (high + low) % 65521;
    }
    return high << 16 | low;
}

// Bits go out from the lowest of each byte up; Huffman codes from their
// highest bit, as deflate has them.
class BitWriter {
public:
    // For plain numbers, lowest bit first: Bits(1, 2) sends 1, then 0, where Code(1, 2) sends 0,
    // then 1.
    void Bits(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            Bit(value >> i & 1);
        }
    }

    void Code(std::uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) {
            Bit(code >> i & 1);
        }
    }

    // Fills the last byte up with zero bits. The buffer is moved out, so the writer must not be
    // used afterwards.
    std::vector<unsigned char> Finish() {
        if (used_ != 0) {
            bytes_.push_back(current_);
        }
        return std::move(bytes_);
    }

private:
    void Bit(std::uint32_t bit) {
        current_ = static_cast<unsigned char>(current_ | bit << used_);
        if (++used_ == 8) {
            bytes_.push_back(current_);
            current_ = 0;
            used_ = 0;
        }
    }

    std::vector<unsigned char> bytes_;
    unsigned char current_ = 0;
    // Bits already taken in current_, 0 to 7 between calls; also the place of the next bit.
    int used_ = 0;
};

// A literal byte or a length symbol (256 to 287) in deflate's fixed code.
void FixedCode(BitWriter& out, int symbol) {
    // The four ranges have codes of 8, 9, 7 and 8 bits. Symbol 144 is sent as 0x190 in 9 bits,
    // symbol 256 as seven zeros.
    if (symbol < 144) {
        out.Code(0x30 + symbol, 8);
    } else if (symbol < 256) {
        out.Code(0x190 + symbol - 144, 9);
    } else if (symbol < 280) {
        out.Code(symbol - 256, 7);
    } else {
        out.Code(0xC0 + symbol - 280, 8);
    }
}

// The shortest length of each length symbol from 257 on; kLengthExtra tells how many bits then
// give the distance from it.
constexpr std::array<int, 29> kLengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                          15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                          67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kMaxMatch = 258;

// The copy of length bytes from distance bytes back.
void Copy(BitWriter& out, int length, int distance) {
    // Searching from the top finds the largest base not above the length, and gives 258 its own
    // symbol. It needs a length of at least 3 to stop in time. A length of 20 finds base 19 at
    // index 12: symbol 269, then the rest of 1 in 2 bits.
    int code = static_cast<int>(kLengthBase.size()) - 1;
    while (kLengthBase[code] > length) {
        --code;
    }
    FixedCode(out, 257 + code);
    out.Bits(length - kLengthBase[code], kLengthExtra[code]);
    int distanceCode = static_cast<int>(kDistanceBase.size()) - 1;
    while (kDistanceBase[distanceCode] > distance) {
        --distanceCode;
    }
    out.Code(distanceCode, 5);
    // From code 4 on, every two codes share a number of extra bits. A distance of 1025 is code 20,
    // with 20 / 2 - 1 = 9 extra bits, all zero.
    out.Bits(distance - kDistanceBase[distanceCode], distanceCode < 4 ? 0 : distanceCode / 2 - 1);
}

// One final block of fixed codes. A byte is sent as a copy of the pixel
// before it or of the row above where either repeats at least three bytes:
// an icon's picture is mostly both.
std::vector<unsigned char> Deflate(const std::vector<unsigned char>& data, int rowBytes) {
    BitWriter out;
    out.Bits(1, 1); // the last block
    out.Bits(1, 2); // fixed codes
    // One pixel is 4 bytes; a row includes its filter byte, so the row distance meets the same
    // column above.
    const std::array<int, 2> distances{4, rowBytes};
    std::size_t i = 0;
    while (i < data.size()) {
        int bestLength = 0;
        int bestDistance = 0;
        for (const int distance : distances) {
            if (i < static_cast<std::size_t>(distance)) {
                continue;
            }
            int length = 0;
            // The source may run into the bytes being copied, which deflate allows. After the
            // first of 65 equal pixels, the other 256 bytes are thus one copy.
            while (length < kMaxMatch && i + length < data.size() &&
                   data[i + length] == data[i + length - distance]) {
                ++length;
            }
            // On a tie the pixel distance stays, as it comes first and needs no extra bits.
            if (length > bestLength) {
                bestLength = length;
                bestDistance = distance;
            }
        }
        // Deflate has no copy shorter than three bytes.
        if (bestLength >= 3) {
            Copy(out, bestLength, bestDistance);
            i += static_cast<std::size_t>(bestLength);
        } else {
            FixedCode(out, data[i]);
            ++i;
        }
    }
    FixedCode(out, 256); // the end of the block
    return out.Finish();
}

void PutChunk(std::vector<unsigned char>& out, std::string_view type,
              const std::vector<unsigned char>& data) {
    PutU32BigEndian(out, static_cast<std::uint32_t>(data.size()));
    // The CRC starts at the type, behind the length.
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    PutU32BigEndian(out, Crc32(out.data() + start, out.size() - start));
}

} // namespace

std::vector<unsigned char> PngFile(const Picture& picture) {
    const int rowBytes = 1 + 4 * picture.Width;
    // Each row: filter type 0 (none), then the pixels as RGBA.
    std::vector<unsigned char> rows;
    rows.reserve(static_cast<std::size_t>(rowBytes) * picture.Height);
    for (int y = 0; y < picture.Height; ++y) {
        rows.push_back(0);
        for (int x = 0; x < picture.Width; ++x) {
            const std::uint32_t pixel =
                picture.Pixels[static_cast<std::size_t>(y) * picture.Width + x];
            const bool transparent = pixel == kTransparent;
            for (const int shift : {16, 8, 0}) {
                // A transparent pixel is zero in all four bytes, so the decoder never meets the
                // marker value.
                rows.push_back(transparent ? 0 : static_cast<unsigned char>(pixel >> shift & 0xFF));
            }
            rows.push_back(transparent ? 0 : 0xFF);
        }
    }

    // The zlib stream: its header (deflate, 32 KiB window, no dictionary),
    // the data, and the data's Adler-32.
    std::vector<unsigned char> compressed{0x78, 0x01};
    const std::vector<unsigned char> deflated = Deflate(rows, rowBytes);
    compressed.insert(compressed.end(), deflated.begin(), deflated.end());
    PutU32BigEndian(compressed, Adler32(rows));

    std::vector<unsigned char> header;
    PutU32BigEndian(header, static_cast<std::uint32_t>(picture.Width));
    PutU32BigEndian(header, static_cast<std::uint32_t>(picture.Height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, filters, no interlace

    std::vector<unsigned char> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", compressed);
    PutChunk(out, "IEND", {});
    return out;
}

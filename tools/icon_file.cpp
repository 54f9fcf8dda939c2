/*
 * Turns XPM text into a picture, resizes pictures and packs them into the bytes of an icon file.
 * Reading works by position: the string literals are collected first, then taken as header, colour
 * lines and rows. Scaling copies single source pixels, so it never adds a colour to the palette.
 * The icon writer encodes every image before it writes the directory, which needs their sizes.
 * Transparent pixels carry kTransparent from the reader to the encoders, and input that is refused
 * ends in a PictureError.
 */
#include "icon_file.h"

#include "png_file.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>

namespace {

// The string literals of C source, in order, comments left out.
std::vector<std::string> StringsOf(std::string_view text) {
    std::vector<std::string> strings;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Comments are looked for before quotes, so a quote inside a comment opens no string. At
        // the last character substr gives just that one, which matches neither mark.
        if (text.substr(i, 2) == "/*") {
            const auto end = text.find("*/", i + 2);
            if (end == std::string_view::npos) {
                throw PictureError("the picture ends inside a comment");
            }
            // This is the slash that closes the comment; the loop's own step then passes it.
            i = end + 1;
        } else if (text.substr(i, 2) == "//") {
            // Without a newline find gives npos, and the loop's step would wrap that to 0 and scan
            // the text again without end. The limit to the text's size ends the loop instead.
            i = std::min(text.find('\n', i), text.size());
        } else if (text[i] == '"') {
            std::string literal;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // The character after a backslash is taken as it stands, so \" adds a quote and
                // does not close the literal. Escapes such as \n are not translated.
                if (text[i] == '\\' && i + 1 < text.size()) {
                    ++i;
                }
                literal += text[i];
            }
            // The inner loop stops at the closing quote or at the end of the text; only the latter
            // leaves i at the size.
            if (i == text.size()) {
                throw PictureError("the picture ends inside a string");
            }
            strings.push_back(std::move(literal));
        }
    }
    return strings;
}

// Gives -1 for a character that is no hex digit, which ColourOf turns into an error.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // tolower is undefined for negative values other than EOF, hence the way through unsigned
    // char.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::uint32_t ColourOf(const std::string& value) {
    if (value == "None" || value == "none") {
        return kTransparent;
    }
    const bool shortForm = value.size() == 4;
    // front() needs a value that is not empty. ColourValue ensures it, as a word read with >> has
    // at least one character.
    if (value.front() != '#' || (value.size() != 7 && !shortForm)) {
        throw PictureError("unsupported colour " + value + " (only #RRGGBB, #RGB and None)");
    }
    std::uint32_t colour = 0;
    for (std::size_t i = 1; i < value.size(); ++i) {
        const int digit = HexDigit(value[i]);
        if (digit < 0) {
            throw PictureError("unsupported colour " + value);
        }
        colour = colour << 4 | static_cast<std::uint32_t>(digit);
        // The short form doubles each digit: #F80 becomes 0xFF8800. Either form fills 24 bits at
        // most, so no colour can equal kTransparent.
        if (shortForm) {
            colour = colour << 4 | static_cast<std::uint32_t>(digit);
        }
    }
    return colour;
}

// The value of the colour key "c" in the rest of a colour line, after its pixel characters.
std::string ColourValue(const std::string& definition) {
    // Words are taken in pairs of key and value, so a "c" that is the value of another key is not
    // mistaken for the key: "s c c #FF0000" gives #FF0000.
    std::istringstream words(definition);
    std::string key;
    std::string value;
    while (words >> key) {
        if (!(words >> value)) {
            break;
        }
        if (key == "c") {
            return value;
        }
    }
    throw PictureError("a colour without a c key:" + definition);
}

// Icon and bitmap fields go out with the low byte first: 0x0102 as 02 01.
void PutU16(std::vector<unsigned char>& out, unsigned value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>(value >> 8 & 0xFF));
}

void PutU32(std::vector<unsigned char>& out, std::uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// Rows of a bitmap take whole 32-bit words.
std::size_t RowBytes(int width, int bitsPerPixel) {
    // Rounds the bits up to a multiple of 32: 17 pixels of 1 bit take 4 bytes, 33 take 8.
    return (static_cast<std::size_t>(width) * bitsPerPixel + 31) / 32 * 4;
}

// One image of an icon file, and what its directory entry says of it.
struct IconImage {
    // The image as it stands in the file, headers included; its size goes into the directory
    // entry.
    std::vector<unsigned char> Bytes;
    int Colours = 0; // in the palette; 0 for none
    int BitsPerPixel = 0;
};

// A 4-bit bitmap with its palette and AND mask, as the icon files of every
// Windows version hold images.
IconImage BitmapImage(const Picture& picture) {
    const int width = picture.Width;
    const int height = picture.Height;
    // The screen shows through the AND mask only where the image itself is
    // black, so transparent pixels take black, which then needs an entry.
    std::vector<std::uint32_t> palette;
    // One palette index for each pixel, in the picture's order from the top row down.
    std::vector<int> indices;
    for (const std::uint32_t pixel : picture.Pixels) {
        const std::uint32_t colour = pixel == kTransparent ? 0x000000 : pixel;
        auto found = std::find(palette.begin(), palette.end(), colour);
        if (found == palette.end()) {
            palette.push_back(colour);
            // push_back may have moved the palette's storage, so the iterator is taken anew.
            found = palette.end() - 1;
        }
        indices.push_back(static_cast<int>(found - palette.begin()));
    }
    // Checked after all pixels are gathered, so that the message can give the full number of
    // colours.
    if (palette.size() > 16) {
        throw PictureError(
            "the picture has " + std::to_string(palette.size()) +
            " colours, counting black for transparent pixels; a 4-bit icon holds 16");
    }
    // The header announces 16 entries and the pixels follow right behind them, so a smaller
    // palette is filled up with black.
    palette.resize(16, 0x000000);

    const std::size_t colourRow = RowBytes(width, 4);
    const std::size_t maskRow = RowBytes(width, 1);
    std::vector<unsigned char> out;
    // For 32 by 32 pixels the rows take 16 and 4 bytes, which makes 40 + 64 + 20 * 32 = 744 bytes.
    out.reserve(40 + 16 * 4 + (colourRow + maskRow) * height);

    // BITMAPINFOHEADER: the height counts the colour image and the mask.
    PutU32(out, 40);
    PutU32(out, static_cast<std::uint32_t>(width));
    PutU32(out, static_cast<std::uint32_t>(height * 2));
    PutU16(out, 1);
    PutU16(out, 4);
    PutU32(out, 0); // BI_RGB
    PutU32(out, static_cast<std::uint32_t>((colourRow + maskRow) * height));
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 16);
    PutU32(out, 0);
    for (const std::uint32_t colour : palette) {
        // An entry is blue, green, red and a zero: 0xFF8000 goes out as 00 80 FF 00.
        out.push_back(static_cast<unsigned char>(colour & 0xFF));
        out.push_back(static_cast<unsigned char>(colour >> 8 & 0xFF));
        out.push_back(static_cast<unsigned char>(colour >> 16 & 0xFF));
        out.push_back(0);
    }

    // Both bitmaps run from the bottom row up.
    for (int y = height - 1; y >= 0; --y) {
        std::vector<unsigned char> row(colourRow, 0);
        for (int x = 0; x < width; ++x) {
            const int index = indices[static_cast<std::size_t>(y) * width + x];
            // Two pixels share a byte, the left one in the high half: indices 3 and 10 give 0x3A.
            row[x / 2] |= static_cast<unsigned char>(x % 2 == 0 ? index << 4 : index);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    for (int y = height - 1; y >= 0; --y) {
        std::vector<unsigned char> row(maskRow, 0);
        for (int x = 0; x < width; ++x) {
            if (picture.Pixels[static_cast<std::size_t>(y) * width + x] == kTransparent) {
                // The leftmost of eight pixels has the highest bit, so x = 10 sets 0x20 in byte 1.
                // A set bit lets the screen through.
                row[x / 8] |= static_cast<unsigned char>(0x80 >> x % 8);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return {std::move(out), 16, 4};
}

// The pixel of a row or column of `from` pixels that pixel `at` of `to`
// takes: the first and the last for the first and the last, else the one
// under its centre, (2 at + 1) from / (2 to), or where that is a border
// between two, the one nearer the edge.
int SourceIndex(int at, int to, int from) {
    // Tested before the last pixel, so a target of a single pixel takes the first one of the
    // source.
    if (at == 0) {
        return 0;
    }
    if (at == to - 1) {
        return from - 1;
    }
    // Numerator and denominator are both doubled to stay in whole numbers; long long keeps the
    // product from overflowing.
    const long long centre = (2LL * at + 1) * from;
    int index = static_cast<int>(centre / (2LL * to));
    // No remainder means that the centre lies on a border, and the division gives the pixel behind
    // it. In the first half, the middle included, the one before is nearer the edge. From 8 to 4
    // pixels, pixel 1 gets 24 / 8 = 3 and steps back to 2, while pixel 2 keeps 40 / 8 = 5, its
    // mirror image.
    if (centre % (2LL * to) == 0 && 2 * index <= from) {
        --index;
    }
    return std::clamp(index, 0, from - 1);
}

} // namespace

Picture ReadXpm(std::string_view text) {
    const std::vector<std::string> strings = StringsOf(text);
    if (strings.empty()) {
        throw PictureError("no XPM image in the text");
    }
    Picture picture;
    int colours = 0;
    int charsPerPixel = 0;
    std::istringstream header(strings[0]);
    // Just the first four numbers are read; a hotspot behind them is ignored.
    if (!(header >> picture.Width >> picture.Height >> colours >> charsPerPixel) ||
        picture.Width <= 0 || picture.Height <= 0 || colours <= 0 || charsPerPixel <= 0) {
        throw PictureError("cannot read the XPM header \"" + strings[0] + "\"");
    }
    const std::size_t cpp = static_cast<std::size_t>(charsPerPixel);
    // The count has to match exactly, which keeps the indexing of colour lines and rows below
    // within the strings. Any further literal in the text makes the image refused.
    if (strings.size() != 1 + static_cast<std::size_t>(colours) + picture.Height) {
        throw PictureError("the XPM image has " + std::to_string(strings.size()) +
                           " strings, its header asks for " +
                           std::to_string(1 + colours + picture.Height));
    }

    std::map<std::string, std::uint32_t> palette;
    for (int i = 1; i <= colours; ++i) {
        const std::string& line = strings[i];
        // The pixel characters are cut off by their number, as a space may be one of them. emplace
        // reports false when the same characters were defined before, so a duplicate is an error
        // too.
        if (line.size() <= cpp ||
            !palette.emplace(line.substr(0, cpp), ColourOf(ColourValue(line.substr(cpp)))).second) {
            throw PictureError("cannot read the colour \"" + line + "\"");
        }
    }

    picture.Pixels.reserve(static_cast<std::size_t>(picture.Width) * picture.Height);
    for (int y = 0; y < picture.Height; ++y) {
        const std::string& row = strings[1 + colours + y];
        // Compared in characters: 16 pixels of 2 characters need a row of 32.
        if (row.size() != cpp * picture.Width) {
            throw PictureError("row " + std::to_string(y) + " is not " +
                               std::to_string(picture.Width) + " pixels wide");
        }
        for (std::size_t x = 0; x < row.size(); x += cpp) {
            const auto colour = palette.find(row.substr(x, cpp));
            if (colour == palette.end()) {
                throw PictureError("row " + std::to_string(y) +
                                   " uses a colour it does not define");
            }
            picture.Pixels.push_back(colour->second);
        }
    }
    return picture;
}

Picture ScaledPicture(const Picture& picture, int width, int height) {
    // An empty source would leave SourceIndex no pixel to point at.
    if (width <= 0 || height <= 0 || picture.Width <= 0 || picture.Height <= 0) {
        throw PictureError("a picture has at least one pixel a side");
    }
    Picture scaled{width, height, {}};
    scaled.Pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const int sourceY = SourceIndex(y, height, picture.Height);
        for (int x = 0; x < width; ++x) {
            const int sourceX = SourceIndex(x, width, picture.Width);
            scaled.Pixels.push_back(
                picture.Pixels[static_cast<std::size_t>(sourceY) * picture.Width + sourceX]);
        }
    }
    return scaled;
}

std::vector<unsigned char> IconFile(const std::vector<Picture>& images) {
    std::vector<IconImage> stored;
    for (const Picture& picture : images) {
        // The encoders index Pixels without checks of their own, so its size must agree with the
        // sides here.
        if (picture.Width <= 0 || picture.Width > 256 || picture.Height <= 0 ||
            picture.Height > 256 ||
            picture.Pixels.size() != static_cast<std::size_t>(picture.Width) * picture.Height) {
            throw PictureError("an icon is 1 to 256 pixels a side");
        }
        // One side of 256 is enough for a PNG, so 256 by 100 becomes one as well.
        stored.push_back(picture.Width == 256 || picture.Height == 256
                             ? IconImage{PngFile(picture), 0, 32}
                             : BitmapImage(picture));
    }
    if (stored.empty() || stored.size() > 0xFFFF) {
        throw PictureError("an icon file holds 1 to 65535 images");
    }

    // ICONDIR, then an ICONDIRENTRY for each image, where 0 stands for 256.
    std::vector<unsigned char> out;
    PutU16(out, 0);
    PutU16(out, 1);
    PutU16(out, static_cast<unsigned>(stored.size()));
    // The first image starts behind the 6-byte header and the 16-byte entries: at 38 for two
    // images.
    std::size_t offset = 6 + 16 * stored.size();
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Keeping the low byte turns 256 into the 0 that stands for it.
        out.push_back(static_cast<unsigned char>(images[i].Width & 0xFF));
        out.push_back(static_cast<unsigned char>(images[i].Height & 0xFF));
        out.push_back(static_cast<unsigned char>(stored[i].Colours));
        out.push_back(0);
        PutU16(out, 1);
        PutU16(out, static_cast<unsigned>(stored[i].BitsPerPixel));
        PutU32(out, static_cast<std::uint32_t>(stored[i].Bytes.size()));
        PutU32(out, static_cast<std::uint32_t>(offset));
        // The offsets hold only if the images are appended below in this same order with nothing
        // between them.
        offset += stored[i].Bytes.size();
    }
    for (const IconImage& image : stored) {
        out.insert(out.end(), image.Bytes.begin(), image.Bytes.end());
    }
    return out;
}

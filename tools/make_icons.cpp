// Writes the program's picture (src/present/icon_picture.h) at each size of the
// desktop icon theme as a PAM file (RGB with alpha), and as an SVG drawn from
// the same shapes. tools/make_icons.sh turns the PAM files into the PNG icons.
//
//   make_icons OUTPUT_DIR   writes OUTPUT_DIR/<size>.pam and OUTPUT_DIR/scalable.svg

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "present/icon_picture.h"

namespace {

constexpr int kSizes[] = {16, 32, 48, 64, 128, 256};

bool write_pam(const std::string& path, int size) {
    std::ofstream out(path, std::ios::binary);
    out << "P7\nWIDTH " << size << "\nHEIGHT " << size
        << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (IconColour colour : icon_picture(size)) {
        const IconRgb& rgb = kIconPalette[colour];
        const unsigned char pixel[4] = {rgb.red, rgb.green, rgb.blue, 255};
        const unsigned char clear[4] = {0, 0, 0, 0};
        out.write(reinterpret_cast<const char*>(colour == kClear ? clear : pixel), 4);
    }
    return static_cast<bool>(out);
}

std::string hex(IconColour colour) {
    const IconRgb& rgb = kIconPalette[colour];
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb.red, rgb.green, rgb.blue);
    return text;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string ellipse(const IconEllipse& shape, const std::string& attributes) {
    return "<ellipse cx=\"" + number(shape.centre_x) + "\" cy=\"" + number(shape.centre_y) +
           "\" rx=\"" + number(shape.radius_x) + "\" ry=\"" + number(shape.radius_y) + "\"" +
           attributes + "/>";
}

std::string rectangle(const IconRectangle& shape, const std::string& attributes) {
    return "<rect x=\"" + number(shape.left) + "\" y=\"" + number(shape.top) + "\" width=\"" +
           number(shape.right - shape.left) + "\" height=\"" + number(shape.bottom - shape.top) +
           "\"" + attributes + "/>";
}

// The shapes painted from the last in icon_shape_colour's order to the first,
// so that the first is on top; the outline is every shape grown by its width,
// painted below them all.
bool write_svg(const std::string& path) {
    const std::string size = number(kIconDesignSize);
    const std::string outline_fill = " fill=\"" + hex(kOutline) + "\"";
    std::ofstream out(path);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << size << "\" height=\"" << size
        << "\" viewBox=\"0 0 " << size << " " << size << "\">\n"
        << "  <title>Boxing</title>\n"
        << "  <defs>\n"
        << "    <clipPath id=\"fist\">" << ellipse(kIconFist, "") << "</clipPath>\n"
        << "  </defs>\n"
        << "  <g" << outline_fill << " stroke=\"" << hex(kOutline) << "\" stroke-width=\""
        << number(2 * kIconOutlineWidth) << "\" stroke-linejoin=\"bevel\">\n"
        << "    " << ellipse(kIconThumb, "") << "\n"
        << "    " << ellipse(kIconFist, "") << "\n"
        << "    " << rectangle(kIconCuff, "") << "\n"
        << "  </g>\n"
        << "  " << ellipse(kIconThumb, " fill=\"" + hex(kShade) + "\"") << "\n"
        << "  " << ellipse(kIconFist, " fill=\"" + hex(kShade) + "\"") << "\n"
        << "  " << ellipse(kIconFistLight, " fill=\"" + hex(kGlove) + "\" clip-path=\"url(#fist)\"")
        << "\n"
        << "  " << rectangle(kIconCuff, " fill=\"" + hex(kCuff) + "\"") << "\n"
        << "  " << rectangle(kIconLace, " fill=\"" + hex(kLace) + "\"") << "\n"
        << "</svg>\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons OUTPUT_DIR\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (int size : kSizes) {
        const std::string path = folder + "/" + std::to_string(size) + ".pam";
        if (!write_pam(path, size)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    if (!write_svg(folder + "/scalable.svg")) {
        std::fprintf(stderr, "make_icons: cannot write %s/scalable.svg\n", folder.c_str());
        return 1;
    }
    return 0;
}

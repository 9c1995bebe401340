// Draws the home-screen icon: path tiles turning left and right as they climb to a ball, on the
// game's background.
// Usage: sb_icongen <size> <out.png>. The output depends on the size only.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

struct Rgb {
  double r, g, b;
};

constexpr Rgb kBackground{29, 42, 51};
constexpr Rgb kTile{61, 155, 203};
constexpr Rgb kTileSide{38, 104, 140};
constexpr Rgb kBall{245, 245, 240};

class Canvas {
 public:
  explicit Canvas(int size) : size_(size), pixels_(static_cast<size_t>(size) * size * 3) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) Put(x, y, kBackground, 1);
  }

  // A diamond (a square tile seen from above at 45 degrees), in units of the icon's width.
  void Diamond(double cx, double cy, double half, Rgb colour) {
    Fill([&](double x, double y) { return half - (std::abs(x - cx) + std::abs(y - cy)); }, colour);
  }
  void Disc(double cx, double cy, double radius, Rgb colour) {
    Fill([&](double x, double y) { return radius - std::hypot(x - cx, y - cy); }, colour);
  }
  bool Save(const std::string& path) const {
    return stbi_write_png(path.c_str(), size_, size_, 3, pixels_.data(), size_ * 3) != 0;
  }

 private:
  // inside(x, y) > 0 inside the shape; its value near 0 gives one pixel of smooth edge.
  template <class Inside>
  void Fill(Inside inside, Rgb colour) {
    const double pixel = 1.0 / size_;
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        double d = inside((x + 0.5) * pixel, (y + 0.5) * pixel) / pixel;
        if (d > -1) Put(x, y, colour, std::clamp(d + 0.5, 0.0, 1.0));
      }
  }
  void Put(int x, int y, Rgb c, double a) {
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * size_ + x) * 3];
    const double src[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(std::lround(p[i] * (1 - a) + src[i] * a));
  }

  int size_;
  std::vector<uint8_t> pixels_;
};

}  // namespace

int main(int argc, char** argv) {
  int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 4096) {
    std::fprintf(stderr, "usage: sb_icongen <size 16..4096> <out.png>\n");
    return 2;
  }
  Canvas canvas(size);
  // Tiles from the bottom, turning left and forward, drawn far to near so nearer ones overlap.
  const double half = 0.1;
  const double steps[][2] = {{0.5, 0.86}, {0.4, 0.76}, {0.5, 0.66}, {0.6, 0.56}, {0.5, 0.46}, {0.4, 0.36}};
  for (int i = 5; i >= 0; --i) {
    canvas.Diamond(steps[i][0], steps[i][1] + 0.03, half, kTileSide);
    canvas.Diamond(steps[i][0], steps[i][1], half, kTile);
  }
  canvas.Disc(0.4, 0.3, 0.075, kBall);
  if (!canvas.Save(argv[2])) {
    std::fprintf(stderr, "sb_icongen: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

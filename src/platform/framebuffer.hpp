#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics.hpp"

namespace qx {

// A one-colour picture, one byte per pixel (1 drawn, 0 background), row 0 at the top. Drawing
// outside the picture is clipped.
class Framebuffer {
 public:
  Framebuffer(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool pixel(int x, int y) const;
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  void clear();

  void set_pixel(int x, int y);
  void line(int x1, int y1, int x2, int y2);
  void rectangle(int x1, int y1, int x2, int y2);
  // Angles in degrees, counter-clockwise as the eye sees it (y grows downwards).
  void arc(int x, int y, int start_angle, int end_angle, int radius);
  void circle(int x, int y, int radius);
  // Text in the 8 x 8 font with the top-left corner of the first glyph at (x, y); only the
  // glyphs' own pixels are drawn.
  void text(int x, int y, std::string_view text);

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
};

// A finished graphics screen: the whole picture, the same without its texts, and the texts with
// the top-left pixel of their first glyph (a terminal that cannot show pixels writes them as
// characters).
struct picture_text {
  int x = 0;
  int y = 0;
  std::string text;
};
struct graphics_picture {
  graphics_picture(int width, int height) : whole(width, height), drawing(width, height) {}
  Framebuffer whole;
  Framebuffer drawing;
  std::vector<picture_text> texts;
};

// The Graphics screen over a framebuffer. The picture is shown on the terminal when a key is
// awaited, if the terminal is one a person looks at; a null terminal draws only (tests). The
// PNG file, when one is asked for, is the same picture without the request to press a key.
class FramebufferGraphics : public Graphics {
 public:
  FramebufferGraphics(Terminal* terminal, int width, int height, std::string picture_file = {});
  ~FramebufferGraphics() override;

  int max_x() const override { return picture_.whole.width() - 1; }
  int max_y() const override { return picture_.whole.height() - 1; }
  void line(int x1, int y1, int x2, int y2) override;
  void rectangle(int x1, int y1, int x2, int y2) override;
  void arc(int x, int y, int start_angle, int end_angle, int radius) override;
  void circle(int x, int y, int radius) override;
  void set_text_justify(text_horizontal horizontal, text_vertical vertical) override {
    horizontal_ = horizontal;
    vertical_ = vertical;
  }
  void out_text(int x, int y, std::string_view text) override;
  void out_key_prompt(int x, int y, std::string_view text) override;
  int wait_for_key() override;
  void back_to_text() override;
  const std::string& picture_error() const override { return picture_error_; }

  const Framebuffer& framebuffer() const { return picture_.whole; }
  // The picture as its file gets it: the screen's without the key prompt.
  const Framebuffer& file_picture() const { return file_picture_; }
  const graphics_picture& picture() const { return picture_; }
  // Shows the picture and writes its PNG, once; wait_for_key does it first.
  void present();

 private:
  // Where a text goes: the screen and the file, or the screen alone.
  enum class text_use { everywhere, screen_only };
  void place_text(int x, int y, std::string_view text, text_use use);

  Terminal* terminal_;
  graphics_picture picture_;
  Framebuffer file_picture_;
  std::string picture_file_;
  std::string picture_error_;
  text_horizontal horizontal_ = text_horizontal::left;
  text_vertical vertical_ = text_vertical::top;
  bool presented_ = false;
  bool on_screen_ = false;
};

}  // namespace qx

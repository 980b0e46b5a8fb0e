// The display underneath the text screen: a real terminal, or memory only.
#pragma once

#include "console/screen_image.h"

namespace quobex {

class Display {
 public:
  virtual ~Display() = default;
  // Brings what the display shows in line with the image. Called when the
  // program is about to wait for a key and at the end; a terminal sends only
  // what differs from what it already shows.
  virtual void present(const ScreenImage& image) = 0;
  // Sounds the bell once, with the next present at the latest.
  virtual void bell() = 0;
  // Gives the display back as it was before the program started; what was
  // drawn stays, and the cursor is shown with its old shape.
  virtual void restore() = 0;
};

// A display that keeps the last presented image and nothing else: used when
// there is no terminal, and by the tests.
class MemoryDisplay final : public Display {
 public:
  void present(const ScreenImage& image) override {
    shown_ = image;
    ++presents_;
  }
  void bell() override { ++bells_; }
  void restore() override { restored_ = true; }

  const ScreenImage& shown() const { return shown_; }
  int bells() const { return bells_; }
  int presents() const { return presents_; }
  bool restored() const { return restored_; }

 private:
  ScreenImage shown_;
  int bells_ = 0;
  int presents_ = 0;
  bool restored_ = false;
};

}  // namespace quobex

#pragma once
// A field of the game that takes typed text, as the platform's own text entry
// sees it. A phone's keyboard comes up in a browser page only for a page
// element focused inside the touch's own event handler, long before the game
// sees the tap: so the game offers the field while it can be edited, and the
// page keeps a hidden input over the field's area that a tap there focuses.
// What is typed comes back whole as the field's new text, and Enter ends the
// editing; the keyboard goes away once the game stops editing.
//
// Elsewhere (the desktop window, headless runs) only the field is kept, for
// tests and dumps: the keys reach the game as keys, as ever.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace engine {

struct TextField {
  // Where a tap brings the keyboard up, in content pixels.
  double x = 0, y = 0, width = 0, height = 0;
  // True while the game takes the text (the keyboard stays up); false while the
  // field waits for the tap that starts the editing.
  bool editing = false;
  std::string text;           // what the field holds; the keyboard edits it
  std::size_t maxLength = 0;  // 0: no limit
};

class TextInput {
 public:
  using OnText = std::function<void(const std::string& text)>;
  using OnEnter = std::function<void()>;

  TextInput(double contentWidth, double contentHeight);
  ~TextInput();
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  // Offers the field to the platform, or again when it moved, its text changed
  // or its editing began or ended. Until it is withdrawn, the handlers hear
  // what the platform's keyboard sends while the field is editing.
  void offer(const TextField& field, OnText onText, OnEnter onEnter);
  void withdraw();
  const std::optional<TextField>& field() const { return field_; }

  // What the platform's keyboard sends (the browser page; tests): the field's
  // whole new text, and Enter. Dropped unless an offered field is editing.
  void typed(const std::string& text);
  void entered();

 private:
  void tellPlatform();

  double contentWidth_, contentHeight_;
  std::optional<TextField> field_;
  OnText onText_;
  OnEnter onEnter_;
};

}  // namespace engine

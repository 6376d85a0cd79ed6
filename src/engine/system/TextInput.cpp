/*
 * Keeps one offered field with its two handlers and, in the browser build, tells the page of each
 * change; what the page sends back reaches the handlers through typed() and entered() only while
 * that field is editing.
 */
#include "engine/system/TextInput.h"

#include <utility>

#ifdef __EMSCRIPTEN__
#include "engine/web/WebTextInput.h"
#endif

namespace engine {

TextInput::TextInput(double contentWidth, double contentHeight)
    : contentWidth_(contentWidth), contentHeight_(contentHeight) {}

TextInput::~TextInput() { withdraw(); }

void TextInput::offer(const TextField& field, OnText onText, OnEnter onEnter) {
  field_ = field;
  onText_ = std::move(onText);
  onEnter_ = std::move(onEnter);
  tellPlatform();
}

void TextInput::withdraw() {
  // Read before the reset, so withdrawing with nothing on offer, as the destructor may, sends the
  // page nothing.
  const bool offered = field_.has_value();
  field_.reset();
  onText_ = nullptr;
  onEnter_ = nullptr;
  if (offered) tellPlatform();
}

void TextInput::typed(const std::string& text) {
  if (!field_ || !field_->editing || !onText_) return;
  // The handler may offer the field again, which replaces the handler it runs in.
  auto handler = onText_;
  handler(text);
}

void TextInput::entered() {
  if (!field_ || !field_->editing || !onEnter_) return;
  auto handler = onEnter_;
  handler();
}

void TextInput::tellPlatform() {
#ifdef __EMSCRIPTEN__
  web::showTextField(field_ ? this : nullptr, field_ ? &*field_ : nullptr, contentWidth_, contentHeight_);
#endif
}

}  // namespace engine

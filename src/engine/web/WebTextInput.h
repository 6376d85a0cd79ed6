#pragma once
// The browser page's side of engine::TextInput: the page's hidden input over
// the offered field, which brings the phone's keyboard up (web/pre.js). Only
// compiled into the browser build.
#include "engine/system/TextInput.h"

namespace engine::web {

// Tells the page where the field is (as shares of the canvas), what it holds
// and whether it is editing; a null field hides the input (and the keyboard).
// What the page types goes to `owner` until the next call.
void showTextField(TextInput* owner, const TextField* field, double contentWidth, double contentHeight);

}  // namespace engine::web

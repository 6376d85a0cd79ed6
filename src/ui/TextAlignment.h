#pragma once
// Alignments of a bitmap text around its origin.
namespace tintara {

struct TextAlignment {
  static constexpr const char* Left = "left";
  static constexpr const char* Right = "right";
  static constexpr const char* Center = "center";
};

}  // namespace tintara

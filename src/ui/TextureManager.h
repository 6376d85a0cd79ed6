#pragma once
// Loads texture atlases once, in the art set of the resolution profile, and
// hands out new sprites by name from whichever loaded atlas holds the name,
// scaled by the device's resourceScale times the atlas scale.
// A name no atlas holds is an error in shipped data: getSprite throws
// std::runtime_error("TextureManager: Unknown sprite " + name).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/Sprite.h"
#include "ui/TextureAtlas.h"

namespace tintara {

// A partial sprite sequence: what is given replaces the atlas's own.
struct SequenceOverride {
  std::optional<std::string> name;
  std::optional<int> start;
  std::optional<int> count;
  std::optional<std::vector<int>> frames;
  std::optional<double> time;
  std::optional<int> loopCount;
};

class TextureManager {
 public:
  // addSuffix appends the suffix of the current profile's type ("_hd", "_sd"...).
  // scale replaces the art set's extra scale; animSuffix replaces "_anim".
  static std::shared_ptr<TextureAtlas> loadAtlas(const std::string& name, bool addSuffix = false,
                                                 std::optional<double> scale = std::nullopt,
                                                 std::optional<std::string> animSuffix = std::nullopt);
  // A new sprite (not inserted anywhere). noScale keeps scale 1.
  static std::shared_ptr<engine::Sprite> getSprite(const std::string& name, bool noScale = false);
  static std::shared_ptr<engine::Sprite> getSprite(const std::string& name, const SequenceOverride& override,
                                                   bool noScale = false);
  // Unloads name + the current profile's suffix.
  static void unloadAtlas(const std::string& name);
  static void getAllAtlasName();

  static std::shared_ptr<TextureAtlas> atlas(const std::string& fullName);
  static std::vector<std::string> atlasNames();
  static bool isCached(const std::string& spriteName);
  // "_sd", "_hd", "_semihd", "_hdl" for the profile types; "" otherwise.
  static std::string resolutionSuffix(const std::string& profileType);
};

}  // namespace tintara

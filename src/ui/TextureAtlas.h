#pragma once
// One texture atlas: a sheet picture, its frame list and the sprite names it
// answers (every frame name, then the animation definitions, which may add or
// replace names). Frame numbers are 1-based positions in the frame list.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/display/ImageSheet.h"
#include "engine/display/Sprite.h"

namespace tintara {

// A frame number, or the sequences of an animated sprite.
using SpriteData = std::variant<int, std::vector<engine::SpriteSequence>>;

struct AtlasFrame {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  bool rotated = false;
};

class TextureAtlas {
 public:
  // Reads the sheet data module "gfx." + atlasName and the sheet picture.
  // Throws std::runtime_error naming what is missing.
  TextureAtlas(const std::string& sheetImagePath, const std::string& atlasName);

  // Animation definitions: sprite name -> sequential, not sequential, or
  // several named animations. Throws "Cannot find frame " + name.
  void defineSprites(const nlohmann::json& definitions);
  engine::SpriteSequence defineAnimSequential(const nlohmann::json& definition, const std::string& animName) const;
  engine::SpriteSequence defineAnimNotSequential(const nlohmann::json& definition, const std::string& animName) const;

  // 0 when absent.
  int getFrameNumber(const std::string& frameName) const;
  // A new sprite and what it was made from, or nothing when the atlas lacks the name.
  std::optional<std::pair<std::shared_ptr<engine::Sprite>, SpriteData>> getSpriteByName(const std::string& name) const;
  std::shared_ptr<engine::Sprite> getSpriteByData(const SpriteData& data) const;
  void dispose();

  std::string name;
  std::shared_ptr<engine::ImageSheet> spriteSheet;
  std::vector<AtlasFrame> sheetData;
  std::map<std::string, SpriteData> spriteDatas;
  double scale = 1;
};

}  // namespace tintara

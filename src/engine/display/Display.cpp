/*
 * Makes display objects, shares loaded pictures between them and steps the playing sprites. Each
 * factory builds its object on the common context and inserts it into the given group or the stage
 * root, so the tree owns it as well as the caller. Images, sheets and masks all get their picture
 * through picture(), and a failed load throws before anything is inserted. update() is the
 * per-frame entry and works on the playing list in the context.
 */
#include "engine/display/Display.h"

#include <set>
#include <stdexcept>

#include "engine/Log.h"

namespace engine {

Display::Display(std::shared_ptr<DisplayContext> ctx, Stage& stage) : ctx_(std::move(ctx)), stage_(stage) {}

Group& Display::parentOr(Group* parent) { return parent ? *parent : stage_.root(); }

std::shared_ptr<Group> Display::newGroup(Group* parent) {
  auto g = std::make_shared<Group>(ctx_);
  parentOr(parent).insert(g);
  return g;
}

std::shared_ptr<Rect> Display::newRect(Group* parent, double x, double y, double width, double height) {
  auto r = std::make_shared<Rect>(ctx_, width, height);
  r->setPosition(x, y);
  parentOr(parent).insert(r);
  return r;
}

std::shared_ptr<Circle> Display::newCircle(Group* parent, double x, double y, double radius) {
  auto c = std::make_shared<Circle>(ctx_, radius);
  c->setPosition(x, y);
  parentOr(parent).insert(c);
  return c;
}

std::filesystem::path Display::resolve(const std::string& path) const {
  std::filesystem::path p(path);
  if (p.is_absolute() || ctx_->resourceDirectory.empty()) return p;
  return ctx_->resourceDirectory / p;
}

std::shared_ptr<Picture> Display::picture(const std::string& path) {
  // Normalizing makes "a/../b.png" and "b.png" share one cache entry.
  const std::string full = resolve(path).lexically_normal().string();
  auto it = ctx_->pictures.find(full);
  if (it != ctx_->pictures.end()) {
    // The cache holds weak pointers, so a picture is freed with its last user and loaded again on
    // the next request.
    if (auto p = it->second.lock()) return p;
  }
  auto p = Picture::load(full);
  // Failures are not cached; a later call tries the file again.
  if (p) ctx_->pictures[full] = p;
  return p;
}

std::shared_ptr<Image> Display::newImage(Group* parent, const std::string& path, double x, double y) {
  auto pic = picture(path);
  if (!pic) throw std::runtime_error("Display: can not load image " + path);
  auto img = std::make_shared<Image>(ctx_, std::move(pic));
  img->setPosition(x, y);
  parentOr(parent).insert(img);
  // The hook sees the image already positioned and in its group.
  if (imageHook_) imageHook_(*img);
  return img;
}

std::shared_ptr<Text> Display::newText(Group* parent, const TextOptions& options) {
  auto t = std::make_shared<Text>(ctx_, options);
  parentOr(parent).insert(t);
  return t;
}

std::shared_ptr<ImageSheet> Display::newImageSheet(const std::string& path, std::vector<SheetFrame> frames) {
  auto pic = picture(path);
  if (!pic) throw std::runtime_error("Display: can not load image sheet " + path);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const SheetFrame& f = frames[i];
    // A frame may touch the edge: on a sheet 128 wide, x = 96 with width 32 passes and x = 97
    // throws. The message counts frames from 1.
    if (f.x < 0 || f.y < 0 || f.width <= 0 || f.height <= 0 || f.x + f.width > pic->width() ||
        f.y + f.height > pic->height())
      throw std::runtime_error("Display: frame " + std::to_string(i + 1) + " lies outside the sheet " + path);
  }
  return std::make_shared<ImageSheet>(std::move(pic), std::move(frames));
}

std::shared_ptr<Sprite> Display::newSprite(Group* parent, std::shared_ptr<ImageSheet> sheet,
                                           std::vector<SpriteSequence> sequences) {
  auto s = std::make_shared<Sprite>(ctx_, std::move(sheet), std::move(sequences));
  parentOr(parent).insert(s);
  return s;
}

std::shared_ptr<Mask> Display::newMask(const std::string& path) {
  auto pic = picture(path);
  if (!pic) throw std::runtime_error("Display: can not load mask " + path);
  return std::make_shared<Mask>(resolve(path).string(), pic->width(), pic->height());
}

// An empty hook restores the 0-1 convention, so the stored hook can be called without a check.
void Display::setColorHook(ColorHook hook) { ctx_->colorHook = hook ? std::move(hook) : ColorHook(unitColor); }

std::size_t Display::textureMemoryBytes() const {
  std::size_t total = 0;
  for (const auto& [path, weak] : ctx_->pictures)
    if (auto p = weak.lock()) total += p->bytes();
  for (const auto& weak : ctx_->textPictures)
    if (auto p = weak.lock()) total += p->bytes();
  return total;
}

bool Display::hasPlaying() const { return !ctx_->playing.empty(); }

void Display::update(double nowMs) {
  // Set before the early return, so the context's time moves on even when no sprite plays.
  ctx_->nowMs = nowMs;
  auto& list = ctx_->playing;
  if (list.empty()) return;
  // Sprites that start playing during this walk are picked up next frame.
  auto current = std::move(list);
  list.clear();
  std::set<const Sprite*> seen;
  std::vector<std::weak_ptr<Sprite>> keep;
  keep.reserve(current.size());
  for (auto& w : current) {
    auto s = w.lock();
    // `seen` drops a sprite that was listed twice, which would otherwise be updated twice in one
    // frame.
    if (!s || s->isDestroyed() || !s->isPlaying() || !seen.insert(s.get()).second) continue;
    s->update(nowMs);
    // Checked again because the update may have ended the animation or destroyed the sprite.
    if (s->isPlaying() && !s->isDestroyed()) keep.push_back(s);
  }
  // Adds the sprites that started during the walk. One that is also in `keep` is listed twice
  // until `seen` drops the copy next frame.
  for (auto& w : list) keep.push_back(std::move(w));
  list = std::move(keep);
}

}  // namespace engine

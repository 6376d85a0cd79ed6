#pragma once
// "LoadingScene": the first scene. On a black screen it plays the maker's animated
// logo with its jingle; when the logo has ended it shows "Loading...", loads every
// atlas, music piece, sound effect and the player's saved data in one go, and goes
// on to the main menu ("MainmenuScene" with start = true), or to the game that the
// command line asked for (nextSceneAfterLoading, shell/QuickPlay.h).
#include <memory>
#include <optional>
#include <string>

#include "engine/Subscription.h"
#include "engine/display/Text.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/AnimationState.h"

namespace tintara {

class SkeletonObject;

inline constexpr const char* kLoadingSceneName = "LoadingScene";
inline constexpr const char* kLogoSkeleton = "logo_quillon_skeleton";

class LoadingScene : public engine::Scene {
 public:
  void onCreate(const engine::SceneEvent& event) override;
  void onShow(const engine::SceneEvent& event) override;
  void onHide(const engine::SceneEvent& event) override;
  // `phase`: "logo" while the logo plays, "loading" from "Loading..." on, "done" once loaded;
  // `logoTime`: seconds of the logo played.
  engine::Json dumpState() const override;

  // The loading step: the catalogue, in its order, in one go.
  static void loadResource();

  SkeletonObject* logo() const { return logo_.get(); }
  engine::Text* loadingText() const { return loadingText_.get(); }
  const std::shared_ptr<engine::skeleton::TrackEntry>& logoEntry() const { return entry_; }

 private:
  void onLogoComplete();
  void gotoNextScene();
  void onFrame(double nowMs);

  std::shared_ptr<SkeletonObject> logo_;
  std::shared_ptr<engine::skeleton::TrackEntry> entry_;
  std::shared_ptr<engine::Text> loadingText_;
  engine::Subscription updater_;
  std::optional<double> lastFrameMs_;
  std::string phase_ = "logo";
  bool entered_ = false;
};

}  // namespace tintara

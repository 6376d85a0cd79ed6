#pragma once
// The hub of the game, built once per run over the live wallpaper: play (the
// mode popup, then the game), help, the leaderboards, the maker's other games,
// the two sound switches and, on the back key, the quit popup.
#include <memory>
#include <optional>
#include <string>

#include "engine/scene/Scene.h"
#include "shell/LiveWallpaper.h"
#include "shell/PopupGameMode.h"
#include "shell/PopupQuitgame.h"
#include "shell/PopupSettings.h"
#include "ui/LayoutGroup.h"

namespace tintara {

class MainmenuScene : public engine::Scene {
 public:
  static inline const char* const kName = "MainmenuScene";

  void onCreate(const engine::SceneEvent& event) override;
  void onShow(const engine::SceneEvent& event) override;
  void onHide(const engine::SceneEvent& event) override;
  void onDestroy(const engine::SceneEvent& event) override;
  // The back key no popup answered: the quit popup.
  std::optional<bool> onKeyEvent() override;
  std::optional<bool> onSystemEvent(const engine::SystemEvent& event) override;
  // The player leaves the application: a normal end, status 0.
  void onExit();
  engine::Json dumpState() const override;

  // The store link of the maker's games for this platform and store.
  static std::string moreGamesLink(const std::string& platformName, const std::string& targetStore);
  // A "setting" file key that names the more-games link instead ("" hides the button).
  static constexpr const char* kMoreGamesSetting = "moreGamesLink";

  const std::shared_ptr<LiveWallpaper>& bg() const { return bg_; }
  const std::shared_ptr<LayoutGroup>& gui() const { return gui_; }
  const std::shared_ptr<PopupGameMode>& popupGameMode() const { return popupGameMode_; }
  const std::shared_ptr<PopupQuitgame>& popupQuitgame() const { return popupQuitgame_; }
  const std::shared_ptr<PopupSettings>& popupSettings() const { return popupSettings_; }
  bool settingChanged() const { return settingChanged_; }

 private:
  void onSelectMode(const std::string& mode);
  void showLeaderboard();
  void openMoreGames();
  void onSoundToggle();
  void onMusicToggle();
  // Writes the settings when a switch was changed since they were last written.
  void saveChangedSettings();
  std::shared_ptr<LiveWallpaper> bg_;
  std::shared_ptr<LayoutGroup> gui_;
  std::shared_ptr<PopupGameMode> popupGameMode_;
  std::shared_ptr<PopupQuitgame> popupQuitgame_;
  std::shared_ptr<PopupSettings> popupSettings_;
  bool settingChanged_ = false;
  bool entered_ = false;
};

}  // namespace tintara

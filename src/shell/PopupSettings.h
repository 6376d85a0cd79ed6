#pragma once
// The settings, opened from the main menu: music and effects volumes (a slider
// each, with a step down and a step up beside it), reduced motion and
// analytics. Every choice takes effect at once; the settings file is written
// when the popup closes (its OK button or the back key). Dispatches
// "onChange" with `key` (the setting's name) after each choice.
#include <memory>
#include <string>

#include "ui/BitmapText.h"
#include "ui/LayoutGroup.h"
#include "ui/Popup.h"
#include "ui/Slider.h"

namespace tintara {

class PopupSettings : public HidablePopup {
 public:
  // What one press of a step button changes, in percent.
  static constexpr int kStep = 10;

  // Made on the stage, hidden.
  static std::shared_ptr<PopupSettings> create();
  PopupSettings();

  std::string className() const override { return "PopupSettings"; }
  // Shows the stored choices.
  void show(Completion done = nullptr) override;
  // Writes the settings, then hides.
  void hide(Completion done = nullptr) override;

  const std::shared_ptr<LayoutGroup>& gui() const { return gui_; }
  const std::shared_ptr<Slider>& musicSlider() const { return music_; }
  const std::shared_ptr<Slider>& soundSlider() const { return sound_; }
  std::string valueText(const std::string& key) const;
  // The number showing a volume ("80%").
  const std::shared_ptr<BitmapText>& valueView(const std::string& key) const;

 private:
  void wire();
  void changed(const std::string& key);
  void setVolume(const std::string& key, int percent);
  void refresh();
  std::shared_ptr<LayoutGroup> gui_;
  std::shared_ptr<Slider> music_;
  std::shared_ptr<Slider> sound_;
  std::shared_ptr<BitmapText> musicText_;
  std::shared_ptr<BitmapText> soundText_;
};

// Analytics follow the setting now: off, nothing more is recorded or sent;
// on again, the client of the settings starts once the file is written.
void applyAnalyticsSetting();

}  // namespace tintara

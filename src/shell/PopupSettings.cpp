/*
 * Carries the player's choices between the stored settings and the popup's widgets. show() copies
 * the settings into the sliders and toggles; each press or drag then runs a listener from wire(),
 * which stores the new value, applies it and dispatches the change. hide() copies all widgets back
 * into the settings and saves the file before the popup leaves. The sliders hold the volumes while
 * the popup is open, and the number texts are derived from them.
 */
#include "shell/PopupSettings.h"

#include "engine/Engine.h"
#include "gameNetwork/Analytics.h"
#include "ingame/PopupLayout.h"
#include "persistence/GameConfig.h"
#include "persistence/SettingManager.h"
#include "persistence/utils.h"
#include "ui/ActionButton.h"
#include "ui/BitmapText.h"
#include "ui/Device.h"
#include "ui/Digits.h"
#include "ui/TextAlignment.h"
#include "ui/Globals.h"
#include "ui/PlayerSettings.h"
#include "ui/ToggleButton.h"

namespace tintara {
namespace {

// The volumes in the digits of every number, as high as the heads-up's.
constexpr double kValueHeight = 30;

std::string percentText(int value) { return std::to_string(value) + "%"; }

}  // namespace

void applyAnalyticsSetting() {
  if (!PlayerSettings::analyticsOn()) {
    // The local client, not initialised: every event is dropped from now on.
    Analytics::setClient(nullptr);
    return;
  }
  // A client that already runs is left alone, so calling this again with analytics on does
  // nothing.
  if (Analytics::isInitialised()) return;
  // The client is chosen from the file, so it starts once the file says "on".
  SettingManager::instance().save([](const utils::SaveResult&) {
    // Checked again because the save may complete later: by then analytics may be off again,
    // another call may have started the client, or the application may be gone.
    if (!PlayerSettings::analyticsOn() || Analytics::isInitialised() || !hasApp()) return;
    Analytics::startClient(app().system().environment() == "simulator");
    const std::string id = gameConfig().analyticsTrackingId;
    Analytics::init(true, id, id + "-test");
  });
}

std::shared_ptr<PopupSettings> PopupSettings::create() {
  auto popup = Popup::create<PopupSettings>();
  popup->wire();
  return popup;
}

PopupSettings::PopupSettings() : HidablePopup(PopupParams{}) {
  PopupLayout layout = PopupLayout::load("PopupSettings", "bg");
  gui_ = layout.gui;
  // Puts a slider at the layout's placeholder. A missing placeholder throws, so a broken layout
  // shows when the popup is built and not when a volume is first changed.
  auto slider = [&](const char* holder) {
    auto s = std::make_shared<Slider>("slider_track.png", "slider_fill.png", "slider_knob.png");
    gui_->insert(s);
    const auto p = gui_->point(holder);
    if (!p) throw std::runtime_error(std::string("ZephraUI: layout placeholder ") + holder + " is missing");
    s->setPosition(p->x, p->y);
    return s;
  };
  music_ = slider("pMusicSlider");
  sound_ = slider("pSoundSlider");
  // Each value on its label's line, its right edge on the column of the buttons' right edges.
  auto font = std::make_shared<BitmapFont>(digits::font(kValueHeight));
  auto text = [&](const char* holder, const char* rightOf) {
    const auto p = gui_->point(holder);
    if (!p) throw std::runtime_error(std::string("ZephraUI: layout placeholder ") + holder + " is missing");
    auto t = std::make_shared<BitmapText>(font);
    gui_->insert(t);
    t->setAlignment(TextAlignment::Right);
    // Stands only until refresh() writes the real volume, which show() does before the popup
    // appears.
    t->setText(percentText(100));
    const engine::Bounds column = gui_->get(rightOf)->contentBounds();
    // The button's bounds are in content coordinates while the text is placed inside gui_, so the
    // right edge is converted first; only x is used, and y comes from the placeholder.
    t->setPosition(gui_->contentToLocal(column.xMax, 0).x, p->y);
    return t;
  };
  musicText_ = text("pMusicValue", "btnMusicUp");
  soundText_ = text("pSoundValue", "btnSoundUp");
  setContent(layout.content);
}

void PopupSettings::wire() {
  std::weak_ptr<PopupSettings> weak = std::static_pointer_cast<PopupSettings>(shared_from_this());
  // Adds a listener that runs fn only while the popup exists and is not destroyed. It holds the
  // popup weakly because the popup owns the widgets that own the listeners.
  auto on = [&](const DisplayObjectPtr& object, const char* event, std::function<void(PopupSettings&)> fn) {
    object->addEventListener(event, [weak, fn = std::move(fn)](const engine::Event&) {
      if (auto self = weak.lock(); self && !self->isDestroyed()) fn(*self);
    });
  };
  struct Volume {
    const char* key;
    std::shared_ptr<Slider> slider;
    const char* down;
    const char* up;
  };
  for (const Volume& v : {Volume{PlayerSettings::kMusicVolume, music_, "btnMusicDown", "btnMusicUp"},
                          Volume{PlayerSettings::kSoundVolume, sound_, "btnSoundDown", "btnSoundUp"}}) {
    const std::string key = v.key;
    // Weak for the same reason: the slider's own listener captures it, and a shared_ptr would keep
    // the slider alive through itself.
    std::weak_ptr<Slider> slider = v.slider;
    on(v.slider, "onChange", [key, slider](PopupSettings& self) {
      if (auto s = slider.lock()) self.setVolume(key, s->value());
    });
    for (const auto& [button, step] : {std::pair{v.down, -kStep}, std::pair{v.up, kStep}}) {
      on(gui_->get(button), "performAction", [key, slider, step = step](PopupSettings& self) {
        auto s = slider.lock();
        if (!s) return;
        // Steps land on whole tens, so a dragged 47 % goes to 40 or 50.
        const int now = s->value();
        // Integer division finds the next ten in either direction. Up from 47: 47 / 10 + 1 = 5, so
        // 50. Down from 47: 56 / 10 - 1 = 4, so 40. From an exact 50 it goes a full step, to 60 or
        // 40.
        const int next = step > 0 ? (now / kStep + 1) * kStep : ((now + kStep - 1) / kStep - 1) * kStep;
        s->setValue(next);
        // Read back from the slider, so the stored volume is the one it shows even where it did
        // not take next as given: down from 0 asks for -10.
        self.setVolume(key, s->value());
      });
    }
  }
  on(gui_->get("btnMotion"), "toggle", [](PopupSettings& self) {
    PlayerSettings::setReducedMotion(self.gui_->get<ToggleButton>("btnMotion")->isActive());
    self.changed(PlayerSettings::kReducedMotion);
  });
  on(gui_->get("btnAnalytics"), "toggle", [](PopupSettings& self) {
    PlayerSettings::setAnalyticsOn(self.gui_->get<ToggleButton>("btnAnalytics")->isActive());
    // Has to follow the setter, since it reads the setting to decide between dropping the client
    // and starting one.
    applyAnalyticsSetting();
    self.changed(PlayerSettings::kAnalyticsOff);
  });
  on(gui_->get("btnOK"), "performAction", [](PopupSettings& self) { self.hide(); });
}

// Expects the slider to hold percent already: refresh() reads the sliders, not this argument. A
// key other than the music volume's counts as the sound volume.
void PopupSettings::setVolume(const std::string& key, int percent) {
  if (key == PlayerSettings::kMusicVolume) PlayerSettings::setMusicVolume(percent);
  else PlayerSettings::setSoundVolume(percent);
  PlayerSettings::applySound();
  refresh();
  changed(key);
}

void PopupSettings::changed(const std::string& key) {
  engine::Event e = widgetEvent("onChange", this);
  e.fields["key"] = key;
  dispatchEvent(std::move(e));
}

void PopupSettings::refresh() {
  musicText_->setText(percentText(music_->value()));
  soundText_->setText(percentText(sound_->value()));
}

std::string PopupSettings::valueText(const std::string& key) const { return valueView(key)->getText(); }

const std::shared_ptr<BitmapText>& PopupSettings::valueView(const std::string& key) const {
  return key == PlayerSettings::kMusicVolume ? musicText_ : soundText_;
}

void PopupSettings::show(Completion done) {
  // A call while locked or already visible changes nothing, and done is not called. Without the
  // test the widgets would be reset under the player's hand.
  if (locked() || isVisible()) return;
  music_->setValue(PlayerSettings::musicVolume());
  sound_->setValue(PlayerSettings::soundVolume());
  gui_->get<ToggleButton>("btnMotion")->setState(PlayerSettings::reducedMotion());
  gui_->get<ToggleButton>("btnAnalytics")->setState(PlayerSettings::analyticsOn());
  refresh();
  HidablePopup::show(std::move(done));
}

void PopupSettings::hide(Completion done) {
  // The same test as in show(): a hidden popup must not write its widgets, which may be older than
  // the settings.
  if (locked() || !isVisible()) return;
  // Every choice of the popup is in the file, also the ones left as they were.
  PlayerSettings::setMusicVolume(music_->value());
  PlayerSettings::setSoundVolume(sound_->value());
  PlayerSettings::setReducedMotion(gui_->get<ToggleButton>("btnMotion")->isActive());
  PlayerSettings::setAnalyticsOn(gui_->get<ToggleButton>("btnAnalytics")->isActive());
  SettingManager::instance().save();
  HidablePopup::hide(std::move(done));
}

}  // namespace tintara

// The SDL pump's keyboard and controller side: key names as the game uses
// them, Alt held, the window's focus, a controller's buttons and its stick as
// a d-pad, and a virtual controller plugged in and pulled out through SDL's
// own game controller layer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/HeadlessEngine.h"
#include "engine/sdl/SdlEvents.h"

namespace engine {
namespace {

class SdlControls : public ::testing::Test {
 protected:
  SdlControls() {
    keys_ = h.engine().runtime().addKeyListener([this](const KeyEvent& k) {
      keys.push_back(k.keyName + ":" + keyPhaseName(k.phase) + (k.alt ? "+alt" : ""));
      return true;
    });
    system_ = h.engine().runtime().addSystemListener([this](const SystemEvent& s) {
      system.emplace_back(s.name());
      return false;
    });
  }
  void key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    pump.handle(e);
  }
  void axis(Uint8 which, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = which;
    e.caxis.value = value;
    pump.handle(e);
  }

  HeadlessEngine h{320, 480};
  SdlEventPump pump{h.engine()};
  std::vector<std::string> keys;
  std::vector<std::string> system;

 private:
  Subscription keys_;
  Subscription system_;
};

TEST_F(SdlControls, KeysArriveUnderTheGamesNamesAndRepeatsAreLeftToTheGame) {
  const std::pair<SDL_Keycode, const char*> cases[] = {
      {SDLK_RETURN, "enter"}, {SDLK_KP_ENTER, "enter"}, {SDLK_PAGEUP, "pageup"}, {SDLK_PAGEDOWN, "pagedown"},
      {SDLK_ESCAPE, "back"},  {SDLK_LEFT, "left"},      {SDLK_SPACE, "space"},   {SDLK_TAB, "tab"},
      {SDLK_F11, "f11"},      {SDLK_b, "b"},
  };
  for (const auto& [sym, name] : cases) {
    SCOPED_TRACE(name);
    keys.clear();
    key(SDL_KEYDOWN, sym);
    key(SDL_KEYDOWN, sym, KMOD_NONE, 1);  // the system's repeat
    key(SDL_KEYUP, sym);
    EXPECT_EQ(keys, (std::vector<std::string>{std::string(name) + ":down", std::string(name) + ":up"}));
  }
  keys.clear();
  key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);
  EXPECT_EQ(keys, (std::vector<std::string>{"enter:down+alt"}));
}

// Each notch of the mouse wheel is a press of "wheelup" or "wheeldown", the
// way the system's direction setting says; a flick of many notches gives three.
TEST_F(SdlControls, TheMouseWheelPressesANotchKeyPerNotch) {
  const struct {
    int y;
    Uint32 direction;
    std::vector<std::string> keys;
  } cases[] = {
      {1, SDL_MOUSEWHEEL_NORMAL, {"wheelup:down", "wheelup:up"}},
      {-2, SDL_MOUSEWHEEL_NORMAL, {"wheeldown:down", "wheeldown:up", "wheeldown:down", "wheeldown:up"}},
      {1, SDL_MOUSEWHEEL_FLIPPED, {"wheeldown:down", "wheeldown:up"}},
      {0, SDL_MOUSEWHEEL_NORMAL, {}},
      {40, SDL_MOUSEWHEEL_NORMAL,
       {"wheelup:down", "wheelup:up", "wheelup:down", "wheelup:up", "wheelup:down", "wheelup:up"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    keys.clear();
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = c.y;
    e.wheel.direction = c.direction;
    pump.handle(e);
    EXPECT_EQ(keys, c.keys);
  }
}

TEST_F(SdlControls, TheWindowsFocusAndTheStickAsADpad) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  pump.handle(e);
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  pump.handle(e);
  EXPECT_EQ(system, (std::vector<std::string>{"windowFocusLost", "windowFocusGained"}));

  // Past half way is a press; it is released only back within a third, so a
  // wobble on the way does not press again.
  axis(SDL_CONTROLLER_AXIS_LEFTX, 20000);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 14000);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 20000);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 5000);
  axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);  // across in one step: left up, right down
  axis(SDL_CONTROLLER_AXIS_LEFTY, -20000);
  axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);  // the other stick is not a d-pad
  EXPECT_EQ(keys, (std::vector<std::string>{"pad_right:down", "pad_right:up", "pad_left:down", "pad_left:up",
                                            "pad_right:down", "pad_up:down"}));

  keys.clear();
  for (Uint8 button : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                       SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
                       SDL_CONTROLLER_BUTTON_GUIDE}) {
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.button = button;
    pump.handle(b);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"pad_a:down", "pad_start:down", "pad_down:down", "pad_leftshoulder:down",
                                            "pad_rightshoulder:down"}));
}

TEST_F(SdlControls, AVirtualControllerPluggedInPressesAndIsPulledOut) {
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
  pump.poll();
  ASSERT_EQ(system, (std::vector<std::string>{"controllerAdded"}));

  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(stick, nullptr);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickUpdate();
  pump.poll();
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
  SDL_JoystickUpdate();
  pump.poll();
  EXPECT_EQ(keys, (std::vector<std::string>{"pad_a:down", "pad_a:up"}));

  SDL_JoystickDetachVirtual(index);
  pump.poll();
  EXPECT_EQ(system, (std::vector<std::string>{"controllerAdded", "controllerRemoved"}));
}

}  // namespace
}  // namespace engine

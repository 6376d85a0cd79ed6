/*
 * Runs script text on a headless 320 by 480 engine and checks the touches it produces, the files
 * it writes and its exit status. The fixture's run method parses the text, plays it to the end and
 * keeps the status and error, while a listener on a square records each touch with its time. The
 * screen dump is tested apart from the runner, by calling it directly on a scene with buttons,
 * then with a popup and then with an alert on top.
 */
#include "shell/ScriptRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/HeadlessEngine.h"
#include "engine/display/Shapes.h"
#include "ui/ActionButton.h"
#include "ui/Globals.h"
#include "ui/Popup.h"

namespace tintara {
namespace {

class ScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("tintara-script-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // Centred on (100, 100) and 80 wide, so it spans 60 to 140. The tap at 100 and the drag from
    // 70 to 130 both stay inside it.
    target_ = h_->display().newRect(nullptr, 100, 100, 80, 80);
    target_->addTouchListener([this](const engine::TouchEvent& e) {
      // Stored as phase and whole milliseconds, for example began@100; the cast drops fractions of
      // a millisecond.
      touches_.push_back(std::string(e.phaseName()) + "@" + std::to_string(static_cast<int>(h_.now())));
      lastX_ = e.x;
      return true;
    });
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  int run(const std::string& text) {
    ScriptRunner runner(h_.engine(), parseScript(text, "test.script"), "test.script");
    status_ = runHeadless(h_.engine(), runner);
    // The runner is local to this call, so its error text is copied out before it goes.
    error_ = runner.error();
    return status_;
  }

  // Members are destroyed in reverse order, so declaring the engine first keeps it alive until the
  // square has been released.
  engine::HeadlessEngine h_{320, 480};
  std::shared_ptr<engine::Rect> target_;
  std::vector<std::string> touches_;
  double lastX_ = 0;
  std::filesystem::path dir_;
  int status_ = -1;
  std::string error_;
};

TEST_F(ScriptRun, WaitsOnTheManualClockBeforeEachCommand) {
  EXPECT_EQ(run("wait 100\ntap 100 100\nwait 50\n"), 0);
  // One tap gives two touches, its begin and its end.
  ASSERT_EQ(touches_.size(), 2u);
  // The tap lands on the first frame at or after 100 ms; the trailing wait still passes.
  EXPECT_EQ(touches_[0], "began@100");
  EXPECT_GE(h_.now(), 150);
}

TEST_F(ScriptRun, DragMovesEveryFrameAndEndsAtItsPoint) {
  EXPECT_EQ(run("drag 70 100 130 100 100\n"), 0);
  // At least a begin, two moves and an end. The last x must be exactly 130, so the drag finishes
  // on its target and not on the last step before it.
  ASSERT_GE(touches_.size(), 4u);
  EXPECT_EQ(touches_.front().substr(0, 6), "began@");
  EXPECT_EQ(touches_[1].substr(0, 6), "moved@");
  EXPECT_EQ(touches_.back().substr(0, 6), "ended@");
  EXPECT_DOUBLE_EQ(lastX_, 130);
}

TEST_F(ScriptRun, ScreenshotAndDumpWriteTheirFiles) {
  const auto png = (dir_ / "shot.png").string();
  const auto json = (dir_ / "state.json").string();
  EXPECT_EQ(run("screenshot " + png + "\ndump " + json + "\n"), 0);
  EXPECT_GT(std::filesystem::file_size(png), 0u);
  std::ifstream in(json);
  std::stringstream text;
  text << in.rdbuf();
  auto dumped = engine::Json::parse(text.str());
  EXPECT_EQ(dumped["scene"], "");
  EXPECT_EQ(dumped["popups"], engine::Json::array());
  EXPECT_EQ(dumped["buttons"], engine::Json::array());
}

TEST_F(ScriptRun, QuitStopsBeforeTheRestAndAFailedScreenshotFails) {
  EXPECT_EQ(run("quit\ntap 100 100\n"), 0);
  EXPECT_TRUE(touches_.empty());

  engine::HeadlessEngine other(320, 480);
  ScriptRunner runner(other.engine(), parseScript("screenshot /nonexistent-dir/x.png\n", "s"), "s");
  // The folder does not exist, so the picture cannot be written: the run ends with status 1 and
  // the error names the path.
  EXPECT_EQ(runHeadless(other.engine(), runner), 1);
  EXPECT_NE(runner.error().find("/nonexistent-dir/x.png"), std::string::npos);
}

// A scene with a few buttons: one plain, one hidden, one disabled, one under a
// shown popup's backdrop once the popup is up; the scene reports its own fields.
class ButtonsScene : public engine::Scene {
 public:
  void onCreate(const engine::SceneEvent&) override {
    auto button = [this](const std::string& name, double x, double y) {
      // A new rectangle is made on each call, so the normal and disabled looks do not share one
      // display object.
      auto box = [] { return std::make_shared<engine::Rect>(app().display().context(), 100, 40); };
      auto b = std::make_shared<ActionButton>(WidgetParams{{"normal", box()}, {"disabled", box()}});
      b->setName(name);
      view().insert(b);
      b->setPosition(x, y);
      return b;
    };
    button("btnPlay", 100, 100);
    button("", 100, 200);
    button("btnHidden", 100, 300)->setVisible(false);
    button("btnOff", 100, 400)->setEnabled(false);
  }
  // Two of these keys clash with generic ones on purpose, to show which side wins; level has no
  // rival and has to come through.
  engine::Json dumpState() const override { return {{"level", 3}, {"scene", "not me"}, {"buttons", 0}}; }
};

TEST(ScriptDump, ListsReachableButtonsAndPopupsWithTheScenesOwnFields) {
  engine::HeadlessEngine h(320, 480);
  // The scene reaches the display through app(), so the engine has to be bound before the scene is
  // created.
  bindApp(h.engine());
  h->composer().registerScene("ButtonsScene", [] { return std::make_shared<ButtonsScene>(); });
  h->composer().gotoScene("ButtonsScene");
  engine::Json dump = dumpScreen(h.engine());
  EXPECT_EQ(dump["scene"], "ButtonsScene") << "the generic part wins over the scene's fields";
  EXPECT_EQ(dump["level"], 3);
  EXPECT_EQ(dump["popups"], engine::Json::array());
  // The hidden and the disabled button are left out, and the remaining two appear in the order
  // they were inserted.
  const engine::Json expected = engine::Json::parse(R"([
      {"name": "btnPlay", "x": 100.0, "y": 100.0, "width": 100.0, "height": 40.0},
      {"name": "ActionButton", "x": 100.0, "y": 200.0, "width": 100.0, "height": 40.0}])");
  EXPECT_EQ(dump["buttons"], expected);

  // A popup's backdrop covers the whole screen: nothing below it can be tapped.
  auto popup = Popup::create<Popup>();
  popup->setContent(std::make_shared<engine::Rect>(app().display().context(), 50, 50));
  popup->show();
  h.advance(600);
  dump = dumpScreen(h.engine());
  EXPECT_EQ(dump["popups"], engine::Json::array({"Popup"}));
  EXPECT_EQ(dump["buttons"], engine::Json::array());
  // Takes the backdrop away, so the next dump can list nothing but the alert.
  popup->removeSelf();

  // A system alert: its buttons, first to last, and nothing else.
  h->alerts().show("Rate", "Now?", {"Yes", "Later"});
  dump = dumpScreen(h.engine());
  EXPECT_EQ(dump["popups"], engine::Json::array({"Alert"}));
  ASSERT_EQ(dump["buttons"].size(), 2u);
  // Alert buttons are named by position counted from 1, so index 1, Later, becomes alertButton2.
  EXPECT_EQ(dump["buttons"][1]["name"], "alertButton2");
  // Scenes are removed while the engine is still bound, because their widgets were built through
  // it.
  h->composer().removeAll();
  unbindApp();
}

}  // namespace
}  // namespace tintara

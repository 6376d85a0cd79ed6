// Notices: one at a time in the order asked, each with its title, message and
// buttons, closing through OK or cancel with the matching action.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "IngameUiFixture.h"
#include "ingame/Notification.h"
#include "ui/PopupStyle.h"
#include "ui/Device.h"

namespace tintara {
namespace {

// Each action a notice runs adds a line to the log, so a test reads off which notices closed, by
// which button and in what order. The actions hold a pointer to the fixture, so they may run only
// while the test lives.
class NotificationTest : public ::testing::Test {
 protected:
  ingametest::ShippedUi ui;
  std::vector<std::string> log;

  // Gives a notice whose two actions log "accept" or "cancel" with its name. The name is captured
  // by value because the actions run long after the caller's string may be gone.
  NotificationOptions notice(const std::string& name, bool oneButton = false) {
    NotificationOptions o;
    o.tittle = name;
    o.message = "message of " + name;
    o.acceptAction = [this, name] { log.push_back("accept " + name); };
    o.cancelAction = [this, name] { log.push_back("cancel " + name); };
    o.oneButton = oneButton;
    return o;
  }
  // Lets the zoom-in finish.
  std::shared_ptr<PopupNotification> shown() {
    // The checks here are EXPECT because ASSERT can't be used in a function that returns a value.
    // With no notice open this returns null, so callers assert the pointer before using it.
    ui.advance(400);
    auto popup = Notification::current();
    EXPECT_TRUE(popup && !popup->locked() && popup->isVisible());
    return popup;
  }
};

TEST_F(NotificationTest, NoticesOpenOneAfterAnotherInTheOrderAsked) {
  Notification::show(notice("first"));
  Notification::show(notice("second"));
  auto first = shown();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->titleText()->text(), "FIRST");
  // Only one notice on the stage while the first waits for an answer.
  ui.advance(5000);
  // However long the player waits, the second notice stays queued; only closing the first lets it
  // open.
  EXPECT_EQ(Notification::current(), first);

  std::vector<std::string> closes;
  // The close event names the button as "cancel"; it is recorded apart from the log, so that both
  // the event and the action are checked.
  first->addEventListener("onClose", [&](const engine::Event& e) { closes.push_back(e.fields["action"]); });
  ASSERT_TRUE(ui.tapOn(*first->btnCancel()));
  EXPECT_TRUE(log.empty()) << "the action runs after the notice has gone";
  ui.advance(400);
  EXPECT_EQ(closes, std::vector<std::string>{"cancel"});
  EXPECT_EQ(log, std::vector<std::string>{"cancel first"});
  // The test's own shared pointer keeps the object alive, so it can still be asked after it has
  // left the stage.
  EXPECT_TRUE(first->isDestroyed());

  // Nothing asks for the second notice again: the first one's closing opens it, and this waits out
  // its zoom.
  auto second = shown();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->titleText()->text(), "SECOND");
  ASSERT_TRUE(ui.tapOn(*second->btnOK()));
  ui.advance(400);
  EXPECT_EQ(log, (std::vector<std::string>{"cancel first", "accept second"}));
  EXPECT_FALSE(Notification::current());
  EXPECT_TRUE(Notification::queue().empty());
}

TEST_F(NotificationTest, ButtonsAreDeadWhileTheNoticeZooms) {
  Notification::show(notice("busy"));
  // 100 ms falls inside the zoom, which the locked state confirms before the tap is tried.
  ui.advance(100);
  auto popup = Notification::current();
  ASSERT_TRUE(popup && popup->locked());
  ui.tapOn(*popup->btnOK());
  // A full second is well beyond the 400 ms in which a counted tap would have closed the notice
  // and run its action.
  ui.advance(1000);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(popup->isDestroyed());
  // Two taps on OK run the action once.
  ui.tapOn(*popup->btnOK());
  // This tap lands while the notice is already closing, so it must not add a second "accept busy".
  ui.tapOn(*popup->btnOK());
  ui.advance(1000);
  EXPECT_EQ(log, std::vector<std::string>{"accept busy"});
}

TEST_F(NotificationTest, OneButtonShowsOnlyOkCentredOnThePanel) {
  Notification::show(notice("alone", true));
  auto popup = shown();
  ASSERT_TRUE(popup);
  EXPECT_FALSE(popup->btnCancel()->isVisible());
  const engine::Bounds ok = popup->btnOK()->contentBounds();
  const engine::Bounds panel = popup->gui()->get("bg_popup")->contentBounds();
  // Comparing midpoints keeps the check independent of the button's width: a button left in its
  // two-button place would miss the panel's middle.
  EXPECT_NEAR((ok.xMin + ok.xMax) / 2, (panel.xMin + panel.xMax) / 2, 1e-6);
  EXPECT_NEAR((panel.xMin + panel.xMax) / 2, 360, 1) << "the notice is centred on the screen";
  ASSERT_TRUE(ui.tapOn(*popup->btnOK()));
  ui.advance(400);
  EXPECT_EQ(log, std::vector<std::string>{"accept alone"});
}

TEST_F(NotificationTest, TheMessageWrapsOnlyWhenWiderThanItsPanel) {
  NotificationOptions defaults;
  EXPECT_EQ(defaults.tittle, "Notice");
  Notification::show({});
  auto plain = shown();
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->titleText()->text(), "NOTICE");
  // A wrap width of 0 means the text is set without wrapping, as the default message fits its
  // panel.
  EXPECT_EQ(plain->messageText()->wrapWidth(), 0);
  // Closing is needed before the next part, since a later notice would only queue behind this one.
  plain->accept();
  ui.advance(400);

  NotificationOptions longer;
  longer.message = "Your saved game was changed outside the game and can not be used. It will be deleted.";
  Notification::show(longer);
  auto wrapped = shown();
  ASSERT_TRUE(wrapped);
  const engine::Bounds area = wrapped->gui()->get("bg_content")->contentBounds();
  // The room for text is the content box's width less the margin, which is scaled to the device
  // like the rest of the art.
  const double limit = area.width() - PopupNotification::kMessageMargin * device().deviceScale;
  EXPECT_NEAR(wrapped->messageText()->wrapWidth(), limit, 1e-6);
  const engine::Bounds text = wrapped->messageText()->contentBounds();
  // Lines break between words, so the text may be narrower than the limit; one unit of slack
  // covers measuring.
  EXPECT_LE(text.width(), limit + 1);
  EXPECT_NEAR((text.xMin + text.xMax) / 2, (area.xMin + area.xMax) / 2, 1);
  EXPECT_NEAR((text.yMin + text.yMax) / 2, (area.yMin + area.yMax) / 2, 1);
}

TEST_F(NotificationTest, TheStoresFormIsAOneButtonNoticeWithoutActions) {
  // The last argument asks for one button. No actions are given, so closing through OK must work
  // without any.
  Notification::showNotice("Warning!", "The high scores were changed.", true);
  auto popup = shown();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->titleText()->text(), "WARNING!");
  EXPECT_EQ(popup->messageText()->text(), "The high scores were changed.");
  EXPECT_FALSE(popup->btnCancel()->isVisible());
  ui.tapOn(*popup->btnOK());
  ui.advance(400);
  EXPECT_TRUE(popup->isDestroyed());
}

TEST_F(NotificationTest, ANoticeRemovedUnclosedLetsTheNextOneOpen) {
  Notification::show(notice("lost"));
  Notification::show(notice("next"));
  auto lost = shown();
  ASSERT_TRUE(lost);
  // This skips both accept and cancel, so no action may run, yet the queue must still move on to
  // the next notice.
  lost->removeSelf();
  auto next = shown();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->titleText()->text(), "NEXT");
  EXPECT_TRUE(log.empty()) << "no action for a notice nobody answered";
}

// The title looks like every other popup's: gold bold capitals on a dark rim,
// in the game's font at its size; the message is a light plain text in that font.
TEST_F(NotificationTest, TheTitleHasThePopupTitlesLookInTheGamesFont) {
  // Only plain a to z is raised: the é of "Café" stays small, digits and spaces stay as they are,
  // and an empty title stays empty.
  const struct {
    const char* given;
    const char* shown;
  } cases[] = {{"Saved game 2", "SAVED GAME 2"}, {"Café", "CAFé"}, {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    Notification::showNotice(c.given, "The file was changed.", true);
    auto popup = shown();
    ASSERT_TRUE(popup);
    const auto& title = popup->titleText();
    const auto& rim = popup->titleRim();
    EXPECT_EQ(title->text(), c.shown);
    EXPECT_EQ(rim->text(), c.shown);
    EXPECT_EQ(title->font(), popupstyle::kFont);
    EXPECT_DOUBLE_EQ(title->fontSize(), PopupNotification::kTitleFontSize * device().deviceScale);
    EXPECT_TRUE(title->bold());
    EXPECT_NEAR(title->fillColor().r, 1, 1e-9);
    // Colour channels run from 0 to 1, so 194 of 255 is about 0.76.
    EXPECT_NEAR(title->fillColor().g, 194.0 / 255, 1e-9);
    EXPECT_NEAR(title->fillColor().b, 58.0 / 255, 1e-9);
    EXPECT_GT(rim->outline(), 0);
    EXPECT_LT(rim->fillColor().r + rim->fillColor().g + rim->fillColor().b, 0.6) << "a dark rim";
    // The rim lies behind the title, centred on it.
    const auto& siblings = title->parent()->children();
    // Gives an object's place among its siblings. One that is not there gives the list's size, so
    // a missing rim fails the order check as well.
    const auto at = [&](const auto& o) { return std::find(siblings.begin(), siblings.end(), o) - siblings.begin(); };
    EXPECT_LT(at(rim), at(title));
    EXPECT_DOUBLE_EQ(rim->x(), title->x());
    EXPECT_DOUBLE_EQ(rim->y(), title->y());
    EXPECT_FALSE(popup->messageText()->bold());
    EXPECT_EQ(popup->messageText()->font(), popupstyle::kFont);
    EXPECT_GT(popup->messageText()->fillColor().g, 0.8) << "light on the navy panel";
    // Each case closes its notice, or the next case would still find this one open.
    popup->accept();
    ui.advance(400);
  }
}

TEST_F(NotificationTest, ANoticeDoesNotAnswerTheBackKey) {
  Notification::show(notice("stay"));
  auto popup = shown();
  ui.h.pressBack();
  ui.advance(500);
  // The key press goes past the open notice to the scene, which counts it once.
  EXPECT_EQ(ui.sceneBackKeys, 1);
  EXPECT_FALSE(popup->isDestroyed());
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace tintara

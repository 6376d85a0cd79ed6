#include "ui/Toast.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "persistence/Queue.h"
#include "ui/HeadlessUiFixture.h"

namespace tintara {
namespace {

constexpr double kFrame = 1000.0 / 60;

class ToastTest : public ::testing::Test {
 protected:
  std::vector<std::shared_ptr<ToastView>> views() const {
    std::vector<std::shared_ptr<ToastView>> out;
    for (const auto& child : app().stage().root().children())
      if (auto view = std::dynamic_pointer_cast<ToastView>(child)) out.push_back(view);
    return out;
  }
  std::vector<std::string> messagesOnScreen() const {
    std::vector<std::string> out;
    for (const auto& view : views()) out.push_back(view->text()->text());
    return out;
  }

  uitest::HeadlessUi ui;
  engine::HeadlessEngine& h = ui.h;
};

TEST_F(ToastTest, RisesStaysFadesAndRemovesItself) {
  Toast::show({"Saved", {}, {}, {}});
  auto shown = views();
  ASSERT_EQ(shown.size(), 1u);
  auto view = shown[0];
  const double height = view->contentBounds().height();
  EXPECT_DOUBLE_EQ(view->contentBounds().yMin, 1280);  // just below the screen
  EXPECT_DOUBLE_EQ(view->x(), 360);
  EXPECT_DOUBLE_EQ(view->alpha(), 0.01);
  EXPECT_EQ(view->visibleTime(), 3000);

  h.advance(500);
  EXPECT_GT(view->alpha(), 0.4);
  EXPECT_LT(view->alpha(), 0.6);
  h.advance(500);
  EXPECT_DOUBLE_EQ(view->alpha(), 1);
  EXPECT_NEAR(view->y(), 1280 - 2 * height, 1e-9);

  h.advance(3000);  // the shown time, plus a frame for the fade to start
  h.advance(kFrame);
  EXPECT_LT(view->alpha(), 1);
  EXPECT_EQ(Toast::lastMessage(), "Saved");
  h.advance(1000 - 2 * kFrame);
  EXPECT_FALSE(view->isDestroyed());
  h.advance(2 * kFrame);  // about 5 s after the request
  EXPECT_TRUE(view->isDestroyed());
  EXPECT_TRUE(views().empty());
  EXPECT_FALSE(Toast::lastMessage().has_value());
  EXPECT_TRUE(Toast::queue().empty());
}

TEST_F(ToastTest, ToastsQueueOneAfterAnotherAndADuplicateIsDropped) {
  Toast::show({"Network error", Toast::kFailureColor, {}, {}});
  Toast::show({"Network error", Toast::kFailureColor, {}, {}});  // queued or showing: dropped
  Toast::show({"Score sent", Toast::kSuccessColor, {}, {}});
  Toast::show({"Score sent", Toast::kSuccessColor, {}, {}});
  EXPECT_EQ(Toast::queue().queuedTasks().size(), 2u);
  EXPECT_EQ(messagesOnScreen(), std::vector<std::string>{"Network error"});

  h.advance(4900);
  EXPECT_EQ(messagesOnScreen(), std::vector<std::string>{"Network error"});
  h.advance(200);  // the first has faded out: the second rises
  EXPECT_EQ(messagesOnScreen(), std::vector<std::string>{"Score sent"});
  auto second = views()[0];
  EXPECT_NEAR(second->text()->fillColor().g, 1, 1e-9);
  EXPECT_NEAR(second->text()->fillColor().r, 10.0 / 255, 1e-9);
  // Its rim carries the same meaning: green, and part see-through.
  EXPECT_NEAR(second->rim()->fillColor().g, 1, 1e-9);
  EXPECT_NEAR(second->rim()->fillColor().r, 10.0 / 255, 1e-9);
  EXPECT_LT(second->rim()->fillColor().a, 1);

  // Any toast that finishes clears the remembered message, so the one on
  // screen may be asked for again after the one before it has gone.
  EXPECT_FALSE(Toast::lastMessage().has_value());
  Toast::show({"Score sent", {}, {}, {}});
  EXPECT_EQ(Toast::queue().queuedTasks().size(), 2u);
  h.advance(10100);
  EXPECT_TRUE(views().empty());

  // Asked again after it has gone: shown again.
  Toast::show({"Network error", {}, {}, {}});
  EXPECT_EQ(messagesOnScreen(), std::vector<std::string>{"Network error"});
}

TEST_F(ToastTest, ALongMessageWrapsAtEightyPercentAndTheBoxFits) {
  Toast::show({"Short", {}, {}, {}});
  auto shortView = views()[0];
  const double pad = 40 * 720.0 / 640;
  EXPECT_DOUBLE_EQ(shortView->text()->wrapWidth(), 0);
  EXPECT_DOUBLE_EQ(shortView->text()->fontSize(), 30 * 720.0 / 640);
  EXPECT_DOUBLE_EQ(shortView->background()->width(), shortView->text()->width() + pad);
  EXPECT_DOUBLE_EQ(shortView->background()->height(), shortView->text()->height() + pad);
  // Default box colour: black at 240 of 255.
  EXPECT_NEAR(shortView->background()->fillColor().a, 240.0 / 255, 1e-9);
  EXPECT_EQ(shortView->children().back(), shortView->text());  // text in front
  // A rounded panel with a rim of its size, white for an uncoloured text.
  EXPECT_DOUBLE_EQ(shortView->background()->radius(), 18 * 720.0 / 640);
  EXPECT_DOUBLE_EQ(shortView->rim()->width(), shortView->background()->width());
  EXPECT_DOUBLE_EQ(shortView->rim()->height(), shortView->background()->height());
  EXPECT_GT(shortView->rim()->band(), 0);
  EXPECT_NEAR(shortView->rim()->fillColor().b, 1, 1e-9);
  const double oneLine = shortView->text()->height();

  h.advance(5100);
  Toast::show({"Could not reach the leaderboard service, please check your connection and try again later",
               {}, std::vector<double>{20, 20, 60, 200}, 1000.0});
  auto longView = views()[0];
  EXPECT_DOUBLE_EQ(longView->text()->wrapWidth(), 0.8 * 720);
  EXPECT_LE(longView->text()->width(), 0.8 * 720 + 1);
  EXPECT_GE(longView->text()->height(), 2 * oneLine);
  EXPECT_DOUBLE_EQ(longView->background()->height(), longView->text()->height() + pad);
  EXPECT_NEAR(longView->background()->fillColor().b, 60.0 / 255, 1e-9);
  EXPECT_EQ(longView->visibleTime(), 1000);
  // A shorter shown time shortens the whole toast: 1000 + 1000 + 1000 ms.
  h.advance(3100);
  EXPECT_TRUE(longView->isDestroyed());
}

TEST_F(ToastTest, AToastRemovedEarlyStillLetsTheNextOneRun) {
  Toast::show({"first", {}, {}, {}});
  Toast::show({"second", {}, {}, {}});
  h.advance(1500);  // waiting out its shown time
  views()[0]->removeSelf();
  h.advance(2 * kFrame);
  EXPECT_EQ(messagesOnScreen(), std::vector<std::string>{"second"});
  h.advance(6000);
  EXPECT_TRUE(views().empty());
  EXPECT_TRUE(Toast::queue().empty());
}

}  // namespace
}  // namespace tintara

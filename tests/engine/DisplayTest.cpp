// Display objects: transforms and bounds, the tree and its lifetime rules,
// colours, pictures, sprites and texts, on the headless engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/HeadlessEngine.h"

using namespace engine;
using enginetest::scratchDir;
using enginetest::solidPng;

namespace {

// Drives display objects through a 720 x 1280 headless engine and checks what they report
// afterwards. The DisplayTest cases start from a fresh fixture and build their objects with the
// Display factories. A null parent puts the object under the stage root. Time moves only when a
// test calls advance on the engine, so tween, sprite and event results can be stated as exact
// numbers. expectBounds compares boxes in content coordinates with a tolerance of 1e-6, which
// absorbs the rounding of scale and rotation.
void expectBounds(const Bounds& b, double x0, double y0, double x1, double y1) {
  EXPECT_NEAR(b.xMin, x0, 1e-6);
  EXPECT_NEAR(b.yMin, y0, 1e-6);
  EXPECT_NEAR(b.xMax, x1, 1e-6);
  EXPECT_NEAR(b.yMax, y1, 1e-6);
}

struct DisplayTest : ::testing::Test {
  HeadlessEngine h{720, 1280};
  Engine& e = h.engine();
  Display& d = e.display();

  // A sheet of `n` frames of 10 x 20 side by side, in a private folder.
  std::shared_ptr<ImageSheet> sheet(int n) {
    // The picture is exactly as wide as its frames, 10 * n, so the last one ends on the right
    // edge. Sequences count sheet frames from 1 while i starts at 0: frame 1 is at x = 0 and frame
    // 3 at x = 20.
    const auto path = solidPng(scratchDir() / "sheet.png", 10 * n, 20, 0xff00ff00);
    std::vector<SheetFrame> frames;
    for (int i = 0; i < n; ++i) frames.push_back({.x = 10 * i, .y = 0, .width = 10, .height = 20});
    return d.newImageSheet(path.string(), frames);
  }
};

TEST_F(DisplayTest, NestedTransformsGiveContentBoundsAndConvertBothWays) {
  auto g = d.newGroup(nullptr);
  g->setPosition(100, 200);
  g->setScale(2);
  auto r = d.newRect(g.get(), 10, 0, 20, 10);  // centred on (10, 0) in the group
  // In the group the rectangle spans x 0 to 20 and y -5 to 5. Doubled and moved by (100, 200),
  // that is x 100 to 140 and y 190 to 210. The group has no other child, so its bounds are the
  // same box.
  expectBounds(r->contentBounds(), 100, 190, 140, 210);
  expectBounds(g->contentBounds(), 100, 190, 140, 210);

  r->setAnchor(0, 0);  // the top-left corner sits at (10, 0)
  expectBounds(r->contentBounds(), 120, 200, 160, 220);

  g->setRotation(90);  // clockwise on screen: local +x points down
  // Local (5, 0) is (15, 0) in the group, (30, 0) after the scale and (0, 30) after the quarter
  // turn, which gives (100, 230) on the stage. Scale and rotation come before the group's
  // position.
  const Point p = r->localToContent(5, 0);
  EXPECT_NEAR(p.x, 100, 1e-9);
  EXPECT_NEAR(p.y, 200 + 2 * 15, 1e-9);
  const Point back = r->contentToLocal(p.x, p.y);
  EXPECT_NEAR(back.x, 5, 1e-9);
  EXPECT_NEAR(back.y, 0, 1e-9);
  // The turn maps (x, y) to (-y, x). The scaled box of x 20 to 60 and y 0 to 20 becomes x -20 to 0
  // and y 20 to 60, then moves by (100, 200).
  expectBounds(r->contentBounds(), 80, 220, 100, 260);

  // An empty group is a point at its origin.
  auto empty = d.newGroup(g.get());
  empty->setPosition(3, 4);
  // The group's transform takes (3, 4) to (6, 8) by the scale and to (-8, 6) by the turn, hence
  // (92, 206).
  const Bounds eb = empty->contentBounds();
  EXPECT_NEAR(eb.width(), 0, 1e-9);
  EXPECT_NEAR(eb.xMin, 100 - 8, 1e-9);
  EXPECT_NEAR(eb.yMin, 200 + 6, 1e-9);
}

TEST_F(DisplayTest, DrawingOrderFollowsInsertToFrontAndToBack) {
  auto g = d.newGroup(nullptr);
  auto a = d.newRect(g.get(), 0, 0, 1, 1);
  auto b = d.newRect(g.get(), 0, 0, 1, 1);
  auto c = d.newRect(g.get(), 0, 0, 1, 1);
  // Reads the children from back to front. Whatever is neither a nor b prints as c, so the letters
  // hold only while these three are the group's children.
  auto order = [&] {
    std::string s;
    for (auto& child : g->children()) s += child == a ? "a" : child == b ? "b" : "c";
    return s;
  };
  EXPECT_EQ(order(), "abc");
  a->toFront();
  EXPECT_EQ(order(), "bca");
  c->toBack();
  EXPECT_EQ(order(), "cba");
  // Index 0 is the back. The object leaves its old place first, so "cba" turns into "acb" and the
  // group still has three children.
  g->insert(0, a);  // moving within the group
  EXPECT_EQ(order(), "acb");
  auto other = d.newGroup(nullptr);
  other->insert(b);  // moving to another group keeps the object alive
  EXPECT_EQ(order(), "ac");
  EXPECT_EQ(b->parent(), other.get());
  EXPECT_FALSE(b->isDestroyed());
  // A group can not go into its own subtree.
  auto inner = d.newGroup(g.get());
  // The insert is refused without an exception, and g keeps the parent it had, the stage root.
  // Accepting it would make a cycle of parents.
  inner->insert(g);
  EXPECT_EQ(g->parent(), &e.stage().root());
}

TEST_F(DisplayTest, RemoveSelfDestroysTheWholeSubtree) {
  auto g = d.newGroup(nullptr);
  auto inner = d.newGroup(g.get());
  auto r = d.newRect(inner.get(), 0, 0, 10, 10);
  // The subtree gets one of each thing that could still act after removal: listeners, a running
  // tween, a playing sprite and a touch focus.
  auto s = d.newSprite(inner.get(), sheet(3), {{.name = "run", .start = 1, .count = 3, .time = 300, .loopCount = 0}});
  int events = 0, completions = 0;
  r->addEventListener("poke", [&](const Event&) { ++events; });
  r->addTouchListener([&](const TouchEvent&) { return ++events, true; });
  e.transition().to(r, {.time = 100, .x = 50.0, .onComplete = [&] { ++completions; }});
  s->play();
  e.stage().setFocus(r.get(), 1);
  // Half of the tween's 100 ms, so its completion is still to come when the group is removed.
  h.advance(50);

  g->removeSelf();
  EXPECT_EQ(g->parent(), nullptr);
  for (const DisplayObject* o : {static_cast<DisplayObject*>(g.get()), static_cast<DisplayObject*>(inner.get()),
                                 static_cast<DisplayObject*>(r.get()), static_cast<DisplayObject*>(s.get())})
    EXPECT_TRUE(o->isDestroyed());
  EXPECT_EQ(inner->numChildren(), 0u);
  EXPECT_EQ(e.stage().focus(1), nullptr);

  // Remembered after the removal. The 500 ms that follow would be five frame steps of a playing
  // sprite (300 ms over 3 frames) and would also take the tween past its end.
  const int frame = s->frame();
  h.advance(500);
  r->dispatchEvent({"poke"});
  EXPECT_FALSE(h.tap(0, 0));
  EXPECT_EQ(events, 0);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(s->frame(), frame);
  EXPECT_FALSE(s->isPlaying());
  // A removed object can not be put back, nor take listeners.
  e.stage().root().insert(r);
  EXPECT_EQ(r->parent(), nullptr);
  // An id of 0 means that no listener was added.
  EXPECT_EQ(r->addEventListener("poke", [&](const Event&) { ++events; }), 0u);
}

TEST_F(DisplayTest, ObjectsOutliveNothingTheyDoNotOwn) {
  // Held only by the caller after its group went: safe to touch, never drawn.
  std::shared_ptr<Rect> survivor;
  {
    auto g = d.newGroup(nullptr);
    // The inner scope drops the last pointer to the group held here, so survivor must not reach
    // its former parent through a stale pointer. That is why parent() has to be null after the
    // removal.
    survivor = d.newRect(g.get(), 0, 0, 10, 10);
    g->removeSelf();
  }
  EXPECT_TRUE(survivor->isDestroyed());
  EXPECT_EQ(survivor->parent(), nullptr);
  // Setters and a second removeSelf must do no harm on a destroyed object, and the render must not
  // meet it in the tree.
  survivor->setX(5);
  survivor->removeSelf();
  e.render();
  // Released (not removed) objects stay usable.
  auto g = d.newGroup(nullptr);
  auto r = d.newRect(g.get(), 0, 0, 10, 10);
  // Unlike removeSelf, release takes the child out of the group without destroying it and hands
  // back the shared pointer, so it can go into another group.
  auto kept = g->release(*r);
  EXPECT_EQ(kept, r);
  EXPECT_FALSE(r->isDestroyed());
  d.newGroup(nullptr)->insert(r);
  EXPECT_NE(r->parent(), nullptr);
}

TEST_F(DisplayTest, ListenersChangedDuringADispatchWaitForTheNextOne) {
  auto r = d.newRect(nullptr, 0, 0, 10, 10);
  std::vector<std::string> calls;
  // Captured by reference, because the first listener is written before the second has its id. The
  // real id is in place by the time of the dispatch.
  ListenerId second = 0;
  r->addEventListener("go", [&](const Event& ev) {
    calls.push_back("first");
    EXPECT_EQ(ev.target, r.get());
    r->removeEventListener(second);  // removed before its turn: not called
    // Each run of the first listener adds one more of these, and each waits for the following
    // dispatch. The second dispatch therefore calls just the one added during the first.
    r->addEventListener("go", [&](const Event&) { calls.push_back("added"); });
  });
  second = r->addEventListener("go", [&](const Event&) { calls.push_back("second"); });
  r->addEventListener("other", [&](const Event&) { calls.push_back("other"); });
  r->dispatchEvent({"go"});
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
  calls.clear();
  r->dispatchEvent({"go"});
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));

  // A listener that destroys its own object ends the walk safely.
  auto g = d.newGroup(nullptr);
  auto victim = d.newRect(g.get(), 0, 0, 1, 1);
  int after = 0;
  // The destroying listener is registered first, so the second one is still due when the object
  // goes. It must be skipped.
  victim->addEventListener("bye", [&](const Event&) { g->removeSelf(); });
  victim->addEventListener("bye", [&](const Event&) { ++after; });
  victim->dispatchEvent({"bye"});
  EXPECT_EQ(after, 0);
  EXPECT_TRUE(victim->isDestroyed());

  // A subscription stops its listener and is harmless once the object has gone.
  int subscribed = 0;
  auto sub = r->subscribeEvent("go", [&](const Event&) { ++subscribed; });
  // The subscription is live for this dispatch only. The one after the reset must leave the count
  // at 1.
  r->dispatchEvent({"go"});
  sub.reset();
  r->dispatchEvent({"go"});
  EXPECT_EQ(subscribed, 1);
  // Subscribing to a destroyed object gives an inactive subscription instead of an error.
  Subscription late = victim->subscribeEvent("bye", [](const Event&) {});
  EXPECT_FALSE(late.active());
  Subscription outlives = r->subscribeTouch([](const TouchEvent&) { return true; });
  r->removeSelf();
  outlives.reset();
}

TEST_F(DisplayTest, FillSettersGoThroughTheColourHookButGroupsIgnoreThem) {
  // The hook turns 0-255 components into the engine's 0-1 range. With no alpha given it takes 255,
  // which is opaque. So 51 becomes 0.2 and an alpha of 127.5 becomes 0.5.
  d.setColorHook([](double r, double g, double b, std::optional<double> a) {
    return Color{r / 255, g / 255, b / 255, a.value_or(255) / 255};
  });
  auto rect = d.newRect(nullptr, 0, 0, 1, 1);
  rect->setFillColor(255, 51, 0);
  EXPECT_EQ(rect->fillColor(), (Color{1, 0.2, 0, 1}));
  auto text = d.newText(nullptr, {.text = "Hi"});
  text->setTextColor(0, 0, 255, 127.5);
  EXPECT_EQ(text->fillColor(), (Color{0, 0, 1, 0.5}));
  auto g = d.newGroup(nullptr);
  const Color before = g->fillColor();
  // Both overloads are tried, the one with components and the one with a finished Color, since
  // either could change the stored fill.
  g->setFillColor(10, 20, 30);
  g->setFillColor(Color{0, 0, 0, 0});
  EXPECT_EQ(g->fillColor(), before);
  d.setColorHook(nullptr);  // back to the engine's own 0-1 convention
  rect->setFillColor(0.5, 0.25, 1);
  EXPECT_EQ(rect->fillColor(), (Color{0.5, 0.25, 1, 1}));
}

TEST_F(DisplayTest, ImagesAreLoadedOnceMeasuredAndCountedAsTextureMemory) {
  const auto dir = scratchDir();
  const auto path = solidPng(dir / "a.png", 64, 32, 0xffff0000).string();
  int hooked = 0;
  // The hook runs for each image object and not for each loaded picture: two images share one
  // picture here, yet it is called twice.
  d.setImageHook([&](Image& img) {
    ++hooked;
    img.setScale(0.5);
  });
  const std::size_t before = d.textureMemoryBytes();
  auto a = d.newImage(nullptr, path, 10, 20);
  auto b = d.newImage(nullptr, path);
  EXPECT_EQ(a->picture(), b->picture());
  EXPECT_EQ(hooked, 2);
  // Width and height stay those of the picture. The hook's scale of 0.5 shows only in the content
  // bounds, where 64 x 32 becomes 32 x 16 around (10, 20).
  EXPECT_DOUBLE_EQ(a->width(), 64);
  EXPECT_DOUBLE_EQ(a->height(), 32);
  expectBounds(a->contentBounds(), 10 - 16, 20 - 8, 10 + 16, 20 + 8);
  // Four bytes a pixel, 64 * 32 * 4 = 8192, counted once although two images show the picture.
  EXPECT_EQ(d.textureMemoryBytes(), before + 64 * 32 * 4);
  EXPECT_EQ(e.system().textureMemoryUsed(), d.textureMemoryBytes());
  a->removeSelf();
  b->removeSelf();
  // The test's own pointers have to go as well as the places in the tree before the memory count
  // is compared with its starting value.
  a.reset();
  b.reset();
  EXPECT_EQ(d.textureMemoryBytes(), before);

  try {
    d.newImage(nullptr, (dir / "missing.png").string());
    FAIL() << "no throw";
  } catch (const std::runtime_error& err) {
    EXPECT_NE(std::string(err.what()).find("missing.png"), std::string::npos);
  }
  // The frame would reach from x = 60 to 70 in a picture 64 wide, so the sheet is refused when it
  // is made and not when it is drawn.
  EXPECT_THROW(d.newImageSheet(path, {{.x = 60, .y = 0, .width = 10, .height = 10}}), std::runtime_error);
}

TEST_F(DisplayTest, SpriteSequencesRunTheirFramesAndAnnounceTheEnd) {
  // Times are for a whole run and are shared evenly by its frames. "count" shows sheet frames 2 to
  // 5 for 100 ms each and runs twice, "list" shows its frames in the order given, and a loopCount
  // of 0 runs without end.
  auto s = d.newSprite(nullptr, sheet(6),
                       {{.name = "count", .start = 2, .count = 4, .time = 400, .loopCount = 2},
                        {.name = "list", .frames = {6, 1, 3}, .time = 300, .loopCount = 1},
                        {.name = "forever", .start = 1, .count = 2, .time = 200, .loopCount = 0}});
  std::vector<std::string> phases;
  s->addEventListener("sprite", [&](const Event& ev) { phases.push_back(ev.fields["phase"]); });
  // frame() counts within the sequence from 1, and sheetFrame turns that into the number in the
  // sheet. Frame 2 of "count" is sheet frame 3.
  auto sheetFrame = [&] { return s->currentSequence().sheetFrame(s->frame()); };

  EXPECT_EQ(sheetFrame(), 2);
  s->play();
  h.advance(100);
  EXPECT_EQ(s->frame(), 2);
  EXPECT_EQ(sheetFrame(), 3);
  h.advance(300);
  EXPECT_EQ(s->frame(), 1);  // second run
  // This makes 800 ms since play, two runs of 400, so the sequence ends exactly here.
  h.advance(400);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->frame(), 4);  // stays on its last frame
  // "loop" is sent between two runs and not after the last one, so two runs give a single "loop".
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "loop", "ended"}));
  h.advance(1000);
  EXPECT_EQ(phases.size(), 3u);
  s->play();  // a finished sequence plays again from the start
  EXPECT_EQ(s->frame(), 1);
  EXPECT_EQ(phases.back(), "began");

  phases.clear();
  s->setSequence("list");
  EXPECT_EQ(sheetFrame(), 6);
  s->play();
  h.advance(100);
  EXPECT_EQ(sheetFrame(), 1);
  s->pause();
  h.advance(1000);
  EXPECT_EQ(sheetFrame(), 1);
  // A paused sprite can still be moved to a frame by hand, and this sends no event.
  s->setFrame(3);
  EXPECT_EQ(sheetFrame(), 3);
  s->setFrame(99);  // clamped to the sequence
  EXPECT_EQ(s->frame(), 3);
  // Playing on after a pause keeps the frame and sends no second "began". The sprite is on the
  // last of its three frames, so 100 ms end it.
  s->play();
  h.advance(100);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "ended"}));

  s->setSequence("forever");
  s->play();
  // Ten runs of 200 ms.
  h.advance(2000);
  EXPECT_TRUE(s->isPlaying());
  s->setSequence("nothing");  // unknown: ignored
  EXPECT_EQ(s->sequence(), "forever");

  // Starting at 2 with a count of 2 needs sheet frame 3, and the sheet has two. A sprite without
  // sequences is refused in the same way.
  EXPECT_THROW(d.newSprite(nullptr, sheet(2), {{.name = "bad", .start = 2, .count = 2}}), std::invalid_argument);
  EXPECT_THROW(d.newSprite(nullptr, sheet(2), {}), std::invalid_argument);
}

TEST_F(DisplayTest, AnEndedSequenceMayStartTheNextOrRemoveItsSprite) {
  auto s = d.newSprite(nullptr, sheet(4),
                       {{.name = "in", .start = 1, .count = 2, .time = 100, .loopCount = 1},
                        {.name = "idle", .start = 3, .count = 2, .time = 100, .loopCount = 2}});
  std::vector<std::string> seen;
  s->addEventListener("sprite", [&](const Event& ev) {
    // Recorded before the branches act. The play() below sends "idle:began" from inside this
    // listener, and it must land after "in:ended".
    seen.push_back(s->sequence() + ":" + ev.fields["phase"].get<std::string>());
    if (ev.fields["phase"] == "ended" && s->sequence() == "in") {
      s->setSequence("idle");
      s->play();
    } else if (ev.fields["phase"] == "ended") {
      s->removeSelf();
    }
  });
  s->play();
  h.advance(100);
  EXPECT_EQ(s->sequence(), "idle");
  EXPECT_TRUE(s->isPlaying());
  h.advance(50);
  EXPECT_EQ(s->currentSequence().sheetFrame(s->frame()), 4);  // the next sequence runs on its own time
  // "idle" started at 100 ms and runs 100 ms twice, so it ends at 300. The clock is at 350 after
  // this step.
  h.advance(200);
  EXPECT_TRUE(s->isDestroyed());
  EXPECT_EQ(seen, (std::vector<std::string>{"in:began", "in:ended", "idle:began", "idle:loop", "idle:ended"}));
  h.advance(500);
  EXPECT_EQ(seen.size(), 5u);
}

TEST_F(DisplayTest, RotatedSheetFramesShowTheirUprightSize) {
  const auto path = solidPng(scratchDir() / "rot.png", 40, 40, 0xff0000ff);
  // Width and height describe the area in the sheet, 30 x 10. The flag says the picture lies on
  // its side there, so the sprite reports 10 x 30.
  auto sh = d.newImageSheet(path.string(), {{.x = 0, .y = 0, .width = 30, .height = 10, .rotated = true}});
  auto s = d.newSprite(nullptr, sh, {{.name = "one", .start = 1, .count = 1}});
  EXPECT_DOUBLE_EQ(s->width(), 10);
  EXPECT_DOUBLE_EQ(s->height(), 30);
}

TEST_F(DisplayTest, TextsAreMeasuredByTheirFontAndWrapWidth) {
  auto one = d.newText(nullptr, {.text = "Tintara", .fontSize = 24});
  auto big = d.newText(nullptr, {.text = "Tintara", .fontSize = 48});
  EXPECT_GT(one->width(), 24);
  // Any ratio from 1.75 to 2.25 passes, so the check is for growth with the font size and not for
  // exact glyph widths.
  EXPECT_NEAR(big->width() / one->width(), 2, 0.25);
  EXPECT_GT(big->height(), one->height());

  const std::string words = "one two three four five six seven eight nine ten";
  auto wrapped = d.newText(nullptr, {.text = words, .width = 120, .fontSize = 24});
  auto flat = d.newText(nullptr, {.text = words, .fontSize = 24});
  // A wrapped text reports the width it was given, not that of its longest line.
  EXPECT_DOUBLE_EQ(wrapped->width(), 120);
  EXPECT_GT(wrapped->height(), 2 * flat->height());
  auto lines = d.newText(nullptr, {.text = "a\nb", .fontSize = 24});
  EXPECT_GT(lines->height(), 1.5 * one->height());

  const double h1 = one->height();
  // An empty text has no picture, so code that draws or measures one must expect null here.
  one->setText("");
  EXPECT_EQ(one->picture(), nullptr);
  EXPECT_DOUBLE_EQ(one->width(), 0);
  EXPECT_DOUBLE_EQ(one->height(), h1);  // an empty line keeps its height
  one->setText("Tintara Tintara");
  // Two words at size 24 are about as wide as one at 48. The text must be measured again after
  // having been empty.
  EXPECT_GT(one->width(), big->width() * 0.9);
}

TEST_F(DisplayTest, TextPicturesCountAsTextureMemoryWhileTheyLive) {
  const std::size_t before = d.textureMemoryBytes();
  auto t = d.newText(nullptr, {.text = "1234567", .fontSize = 30});
  ASSERT_NE(t->picture(), nullptr);
  const std::size_t bytes = t->picture()->bytes();
  EXPECT_EQ(d.textureMemoryBytes(), before + bytes);
  // A text that changes every frame is counted once, and leaves no growing trail.
  for (int i = 0; i < 1000; ++i) {
    // The numbers run from 1000000 to 1000999, so the text keeps seven digits while its content
    // changes each round.
    t->setText(std::to_string(1000000 + i));
    t->picture();
  }
  // The list of text pictures may hold some old entries for a while, but its length must not
  // follow the thousand changes.
  EXPECT_LT(d.context()->textPictures.size(), 64u);
  EXPECT_EQ(d.textureMemoryBytes(), before + t->picture()->bytes());
  t->removeSelf();
  t.reset();
  EXPECT_EQ(d.textureMemoryBytes(), before);
}

TEST_F(DisplayTest, MaskClipIsTheMaskBoxInTheObjectsFrame) {
  const auto path = solidPng(scratchDir() / "mask.png", 40, 20, 0xffffffff);
  auto g = d.newGroup(nullptr);
  g->setPosition(100, 100);
  g->setMask(d.newMask(path.string()));
  // The mask is centred on the group's origin: 40 x 20 around (100, 100).
  expectBounds(*g->maskContentBounds(), 80, 90, 120, 110);
  g->setMaskX(10);
  g->setMaskScaleY(2);
  g->setScale(2);
  // In the group the mask now spans x -10 to 30 and y -20 to 20. The group's own scale doubles
  // both the offset and the size, giving x 80 to 160 and y 60 to 140.
  expectBounds(*g->maskContentBounds(), 80, 60, 160, 140);
  // Without a mask the result is an empty optional, so callers must test it before reading the
  // box.
  EXPECT_FALSE(d.newRect(nullptr, 0, 0, 1, 1)->maskContentBounds());
}

}  // namespace

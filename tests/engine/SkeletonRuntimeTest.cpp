// The skeletal animation runtime: world transforms, timelines and curves, attachment
// switches, the animation state's completion, and errors that name the culprit.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine::skeleton {
namespace {

using nlohmann::json;

// A chain root -> arm -> hand, a free bone, two slots with two attachments each.
json chainDocument() {
  // The slot order matters to the tests: they address body as slot 0 and tip as slot 1, and the
  // bones by position too. Each slot starts with an attachment that the default skin holds, and
  // the document reads without error as it stands, so a test that edits one entry knows that any
  // refusal comes from that edit.
  return json::parse(R"({
    "skeleton": {"width": 100, "height": 100},
    "bones": [
      {"name": "root", "x": 10, "rotation": 90},
      {"name": "arm", "parent": "root", "x": 20, "scaleX": 2},
      {"name": "hand", "parent": "arm", "x": 5, "rotation": -90},
      {"name": "free", "parent": "arm", "x": 5, "rotation": 30, "transform": "onlyTranslation"}
    ],
    "slots": [
      {"name": "body", "bone": "hand", "attachment": "a"},
      {"name": "tip", "bone": "free", "color": "ff000080", "attachment": "dot"}
    ],
    "skins": {"default": {
      "body": {"a": {"width": 10, "height": 10, "y": 4}, "b": {"width": 10, "height": 10, "rotation": 90}},
      "tip": {"dot": {"width": 4, "height": 4}}
    }},
    "animations": {}
  })");
}

// A bone's world position is its local offset carried through its parent's axes, so a parent must
// be worked out before its children. The hand shows it: its offset of 5 runs along the arm's x
// axis, (0, 2) in the world, and lands 5 * 2 above the arm, at 20 + 10 = 30. Its turn of -90 then
// points its own x axis against the arm's y axis, (-1, 0), which gives (1, 0).
TEST(SkeletonRuntime, ABoneChainComposesParentsFirstAndConvertsForTheScreen) {
  Skeleton sk(readSkeletonData(chainDocument(), "chain"));
  // The world values checked below, and the display poses built on them, exist only once this has
  // run on the setup pose.
  sk.updateWorldTransform();
  struct Case {
    const char* bone;
    double x, y;       // world position, y up
    double ax, ay;     // where the bone's x axis points (scaled)
  };
  // root turns 90 ccw: arm's x runs up the screen; arm doubles its x axis; hand turns back.
  const Case cases[] = {
      {"root", 10, 0, 0, 1},
      {"arm", 10, 20, 0, 2},
      {"hand", 10, 30, 1, 0},  // its x axis lies along the arm's unscaled y axis
      {"free", 10, 30, std::cos(M_PI / 6), std::sin(M_PI / 6)},  // keeps its own turn and scale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bone);
    const Bone* b = sk.findBone(c.bone);
    // A misspelt bone name has to stop the test here, since the lines below read through the
    // pointer.
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->world.tx, c.x, 1e-9);
    EXPECT_NEAR(b->world.ty, c.y, 1e-9);
    // The pair a, b is the bone's x axis in the world, scale included: the arm reads (0, 2) and
    // not (0, 1), because its scaleX doubles the axis after the root's quarter turn.
    EXPECT_NEAR(b->world.a, c.ax, 1e-9);
    EXPECT_NEAR(b->world.b, c.ay, 1e-9);
  }
  // The body's picture sits 4 up in the hand's space, whose y axis is the arm's doubled x
  // axis; on screen y runs down and turns run clockwise.
  const DisplayPose body = displayPose(sk, *sk.findSlot("body"));
  EXPECT_NEAR(body.x, 10, 1e-9);
  EXPECT_NEAR(body.y, -(30 + 4 * 2), 1e-9);
  EXPECT_NEAR(body.rotation, 0, 1e-9);
  EXPECT_NEAR(body.xScale, 1, 1e-9);
  // The hand's y axis is (0, 2) in the world while its x axis keeps length 1, so the picture is
  // stretched in height alone.
  EXPECT_NEAR(body.yScale, 2, 1e-9);
  // No bone moves here, only the picture in slot 0 changes, so the world transforms of the earlier
  // update still hold and need no second one.
  sk.setAttachment(0, "b");
  const DisplayPose turned = displayPose(sk, *sk.findSlot("body"));
  EXPECT_NEAR(turned.rotation, -90, 1e-9) << "90 counter-clockwise is -90 on screen";
  const DisplayPose tip = displayPose(sk, *sk.findSlot("tip"));
  // The free bone takes its place from the arm but not the arm's quarter turn or doubling, so its
  // own 30 degrees are all that reach the screen, with the sign flipped.
  EXPECT_NEAR(tip.rotation, -30, 1e-9);
  // Colours are pairs of hex digits in the order red, green, blue, alpha; the tip's ff000080 ends
  // in 80, which is 128 of 255.
  EXPECT_NEAR(tip.color.a, 128 / 255.0, 1e-9);
  EXPECT_EQ(tip.color.g, 0);
}

TEST(SkeletonRuntime, ShearTurnsTheAxesApart) {
  json doc = chainDocument();
  // The whole root entry is replaced, which also drops its offset and its rotation of 90, so the
  // axes below come from the shear alone. With 90 and 0 the x axis turns up onto the y axis, and
  // both read (0, 1).
  doc["bones"][0] = {{"name", "root"}, {"shearX", 90}, {"shearY", 0}};
  Skeleton sk(readSkeletonData(doc, "sheared"));
  sk.updateWorldTransform();
  const Bone& root = sk.bones()[0];
  EXPECT_NEAR(root.world.a, 0, 1e-9);  // the x axis turned a quarter
  EXPECT_NEAR(root.world.b, 1, 1e-9);
  EXPECT_NEAR(root.world.c, 0, 1e-9);  // the y axis did not
  EXPECT_NEAR(root.world.d, 1, 1e-9);
}

// One bone, one slot and the given animation timelines.
std::shared_ptr<const SkeletonData> animated(const json& boneTimelines, const json& slotTimelines = json::object(),
                                             double setupRotation = 0) {
  // The setup values are chosen so that adding and multiplying can be told apart from replacing.
  // With x at 1 a key of 10 must give 11, and with scaleX at 2 a factor of 2 must give 4. The skin
  // is written in the array form, where chainDocument uses the object form, so both readers get
  // used.
  json doc = {
      {"bones", {{{"name", "root"}, {"x", 1}, {"y", 2}, {"rotation", setupRotation}, {"scaleX", 2}}}},
      {"slots", {{{"name", "s"}, {"bone", "root"}, {"attachment", "a"}}}},
      {"skins", {{{"name", "default"}, {"attachments", {{"s", {{"a", {{"width", 1}, {"height", 1}}}, {"b", {{"width", 1}, {"height", 1}}}}}}}}}},
      {"animations", {{"anim", {{"bones", {{"root", boneTimelines}}}, {"slots", {{"s", slotTimelines}}}}}}},
  };
  return readSkeletonData(doc, "animated");
}

// Each row is one timeline applied once at one time, with a single number read back. Expected
// values are written as setup value plus or times the key's value: translate y at a quarter of the
// way from 0 to -4 is -1, so the row expects 2 - 1.
TEST(SkeletonRuntime, EachTimelineAndCurveGivesItsValueAtChosenTimes) {
  struct Case {
    const char* what;
    json bones;
    json slots;
    double time;
    std::function<double(const Skeleton&)> read;
    double expected;
  };
  // The readers look at a bone's local values and a slot's colour, which apply writes directly, so
  // no row needs updateWorldTransform.
  auto rotation = [](const Skeleton& s) { return s.bones()[0].rotation; };
  auto x = [](const Skeleton& s) { return s.bones()[0].x; };
  auto y = [](const Skeleton& s) { return s.bones()[0].y; };
  auto scaleX = [](const Skeleton& s) { return s.bones()[0].scaleX; };
  auto shearY = [](const Skeleton& s) { return s.bones()[0].shearY; };
  auto red = [](const Skeleton& s) { return s.slots()[0].color.r; };
  auto green = [](const Skeleton& s) { return s.slots()[0].color.g; };
  auto alpha = [](const Skeleton& s) { return s.slots()[0].color.a; };
  const json none = json::object();
  // A Bezier whose control times sit at the thirds, so time runs evenly: at half way its
  // value is 0.875 of the change for control values at the end value.
  const std::vector<Case> cases = {
      {"rotate adds to the setup angle, linear", {{"rotate", {{{"value", 0}}, {{"time", 1}, {"value", 90}}}}}, none, 0.5, rotation, 45},
      {"rotate holds the last key after it", {{"rotate", {{{"value", 0}}, {{"time", 1}, {"value", 90}}}}}, none, 7, rotation, 90},
      {"values are plain numbers in value notation", {{"rotate", {{{"value", 350}}, {{"time", 1}, {"value", 10}}}}}, none, 0.5, rotation, 180},
      {"angles in the older notation turn the short way", {{"rotate", {{{"angle", 350}}, {{"time", 1}, {"angle", 10}}}}}, none, 0.5, rotation, 360},
      {"translate adds to the setup position", {{"translate", {{{"x", 0}, {"y", 0}}, {{"time", 1}, {"x", 10}, {"y", -4}}}}}, none, 0.25, y, 2 - 1},
      {"before the first key the setup value holds", {{"translate", {{{"time", 0.5}, {"x", 10}}, {{"time", 1}, {"x", 20}}}}}, none, 0.25, x, 1},
      {"stepped holds until the next key", {{"translate", {{{"x", 0}, {"curve", "stepped"}}, {{"time", 1}, {"x", 10}}}}}, none, 0.99, x, 1},
      {"stepped takes the next key at its time", {{"translate", {{{"x", 0}, {"curve", "stepped"}}, {{"time", 1}, {"x", 10}}}}}, none, 1, x, 11},
      {"scale multiplies the setup scale", {{"scale", {{{"x", 1}}, {{"time", 1}, {"x", 3}}}}}, none, 0.5, scaleX, 2 * 2},
      {"Bezier per value in value space (x)",
       {{"translate", {{{"x", 0}, {"y", 0}, {"curve", {1 / 3.0, 10, 2 / 3.0, 10, 1 / 3.0, 2, 2 / 3.0, 4}}}, {{"time", 1}, {"x", 10}, {"y", 6}}}}},
       none, 0.5, x, 1 + 8.75},
      {"Bezier per value in value space (y, straight)",
       {{"translate", {{{"x", 0}, {"y", 0}, {"curve", {1 / 3.0, 10, 2 / 3.0, 10, 1 / 3.0, 2, 2 / 3.0, 4}}}, {{"time", 1}, {"x", 10}, {"y", 6}}}}},
       none, 0.5, y, 2 + 3},
      {"Bezier in the older normalised numbers scales with the change",
       {{"translate", {{{"x", 0}, {"curve", 1 / 3.0}, {"c2", 1}, {"c3", 2 / 3.0}, {"c4", 1}}, {{"time", 1}, {"x", 2}}}}},
       none, 0.5, x, 1 + 1.75},
      {"Bezier in the older list of four", {{"scale", {{{"x", 0}, {"curve", {1 / 3.0, 1, 2 / 3.0, 1}}}, {{"time", 1}, {"x", 1}}}}}, none, 0.5, scaleX, 2 * 0.875},
      {"Bezier may overshoot between equal keys", {{"shear", {{{"y", 0}, {"curve", {0.25, 0, 0.75, 0, 0.5, 8, 0.5, 8}}}, {{"time", 1}, {"y", 0}}}}}, none, 0.5, shearY, 6},
      {"split timelines animate one value", {{"translatey", {{{"value", 0}}, {{"time", 2}, {"value", 8}}}}}, none, 1, y, 2 + 4},
      {"rgba colours are absolute, per component", none, {{"rgba", {{{"color", "ff000000"}}, {{"time", 1}, {"color", "ffffffff"}}}}}, 0.5, green, 0.5},
      {"older colour timelines read the same", none, {{"color", {{{"color", "00000000"}, {"curve", "stepped"}}, {{"time", 1}, {"color", "ffffffff"}}}}}, 0.5, red, 0},
      {"alpha alone", none, {{"alpha", {{{"value", 1}}, {{"time", 1}, {"value", 0}}}}}, 0.75, alpha, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row gets its own data and skeleton in the setup pose, so nothing an earlier row
    // applied can leak into a later one. For the overshoot row the keys are both 0 and the two
    // control values 8, so half way gives 0.375 * 8 + 0.375 * 8 = 6.
    auto data = animated(c.bones, c.slots);
    Skeleton sk(data);
    data->findAnimation("anim")->apply(sk, c.time);
    const double got = c.read(sk);
    // The row is picked out by the words in its description, so rewording it changes which check
    // it gets. Going from 350 to 10 the short way is at a full turn half way, which may be held as
    // 0 or as 360; the remainder maps both to 0. The long way would stand at 180 and fail.
    if (std::string(c.what).find("short way") != std::string::npos) {
      EXPECT_NEAR(std::remainder(got, 360.0), 0, 1e-6) << "turned through " << got;
    } else {
      EXPECT_NEAR(got, c.expected, 1e-6);
    }
  }
}

TEST(SkeletonRuntime, AnAttachmentTimelineSwitchesAtItsKeys) {
  // A null name is a key that clears the slot, unlike a missing key, which leaves the earlier
  // picture in place.
  auto data = animated(json::object(), {{"attachment", {{{"time", 0.2}, {"name", "b"}}, {{"time", 0.5}, {"name", nullptr}}, {{"time", 1}, {"name", "a"}}}}});
  Skeleton sk(data);
  const Animation& anim = *data->findAnimation("anim");
  struct Case {
    double time;
    const char* shown;  // null: nothing
  };
  // One skeleton is used for all the times, and they rise. The first, 0.1, comes before the key at
  // 0.2, so the "a" seen there is the setup attachment. The last, 3, lies past the end and must
  // keep what the key at 1 set.
  for (const Case c : {Case{0.1, "a"}, Case{0.2, "b"}, Case{0.49, "b"}, Case{0.5, nullptr}, Case{0.9, nullptr}, Case{1, "a"}, Case{3, "a"}}) {
    SCOPED_TRACE(c.time);
    anim.apply(sk, c.time);
    const RegionAttachment* a = sk.slots()[0].attachment;
    if (!c.shown) {
      EXPECT_EQ(a, nullptr);
    } else {
      ASSERT_NE(a, nullptr);
      EXPECT_EQ(a->name, c.shown);
    }
  }
  // The duration is the time of the last key, here the one at 1 s.
  EXPECT_EQ(anim.duration, 1);
}

TEST(SkeletonRuntime, CompletionFiresOnceForASingleRunAndOncePerPassForALoop) {
  auto data = animated({{"rotate", {{{"value", 0}}, {{"time", 1}, {"value", 90}}}}});
  struct Case {
    bool loop;
    std::vector<double> steps;
    int calls;
  };
  // The steps are sums of quarters, which doubles hold exactly, so 0.5 + 0.25 + 0.25 reaches the
  // end at exactly 1 s with no rounding to push the call into the next step.
  const Case cases[] = {
      {false, {0, 0.5, 0.25, 0.25, 0.5, 5}, 1},  // at the step that reaches 1 s, never again
      {false, {30}, 1},
      {true, {0.75, 0.75, 0.75, 0.75}, 3},       // passes end at 1.5, 2.25 and 3 s
      {true, {10}, 1},                           // one step over many passes: one call
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop ? "loop" : "once");
    auto stateData = std::make_shared<AnimationStateData>(data);
    AnimationState state(stateData);
    Skeleton sk(data);
    // The callback goes on the entry before the first update, so it hears of every completion the
    // steps cause.
    auto entry = state.setAnimation(0, "anim", c.loop);
    int calls = 0;
    double calledAt = -1;
    entry->setOnComplete([&](TrackEntry& e) {
      ++calls;
      calledAt = e.trackTime();
    });
    // As each call to update adds a step to the track's time, the loop's four steps of 0.75 stand
    // at 0.75, 1.5, 2.25 and 3. The ends at 1, 2 and 3 are each noticed at the first step that
    // reaches them, hence three calls.
    for (double s : c.steps) {
      state.update(s);
      state.apply(sk);
    }
    EXPECT_EQ(calls, c.calls);
    if (!c.loop) {
      // A single step of 30 overshoots the end by far, so the time is only required to be at or
      // after 1 s. The start value of -1 makes a callback that never ran fail here.
      EXPECT_GE(calledAt, 1);
      EXPECT_NEAR(sk.bones()[0].rotation, 90, 1e-9) << "a finished single run holds its last pose";
    }
  }
}

TEST(SkeletonRuntime, ACallbackSetAfterTheEndStillHearsOfIt) {
  auto data = animated({{"rotate", {{{"value", 0}}}}});  // lasts 0 s
  AnimationState state(std::make_shared<AnimationStateData>(data));
  auto entry = state.setAnimation(0, "anim", false);
  // An animation of length 0 is finished by an update of 0, before there is a callback to tell.
  // setOnComplete then has to make up for it at once, and the later update must not report the
  // same end again.
  state.update(0);
  int calls = 0;
  entry->setOnComplete([&](TrackEntry&) { ++calls; });
  EXPECT_EQ(calls, 1);
  state.update(1);
  EXPECT_EQ(calls, 1);
  EXPECT_THROW(state.setAnimation(0, "walk", true), SkeletonError);
}

TEST(SkeletonRuntime, SkinsReadInBothFormsAndSwitch) {
  json objectForm = chainDocument();
  objectForm["skins"]["gold"] = {{"body", {{"a", {{"width", 10}, {"height", 10}, {"y", 7}}}}},
                                 {"tip", {{"star", {{"width", 8}, {"height", 8}}}}}};
  json arrayForm = objectForm;
  arrayForm["skins"] = json::array();
  // The same skins are rewritten as a list of name and attachments, so both documents describe
  // identical content and the loop below can hold them to the same results.
  for (const auto& [name, slots] : objectForm["skins"].items()) arrayForm["skins"].push_back({{"name", name}, {"attachments", slots}});
  for (const json& doc : {objectForm, arrayForm}) {
    Skeleton sk(readSkeletonData(doc, "skins"));
    EXPECT_EQ(sk.skin()->name, "default");
    EXPECT_EQ(sk.slots()[0].attachment->y, 4);
    sk.setAttachment(1, "star");
    EXPECT_EQ(sk.slots()[1].attachment, nullptr) << "another skin's attachment shows nothing";
    // Only after both calls do the slots show gold: the setup names are looked up again, "a" is
    // found in gold with y 7 instead of 4, and "dot", which gold lacks, falls back to the default
    // skin.
    sk.setSkin("gold");
    sk.setToSetupPose();
    EXPECT_EQ(sk.slots()[0].attachment->y, 7);
    EXPECT_EQ(sk.slots()[1].attachment->name, "dot") << "what the skin lacks comes from the default skin";
    sk.setAttachment(1, "star");
    ASSERT_NE(sk.slots()[1].attachment, nullptr);
    EXPECT_EQ(sk.slots()[1].attachment->width, 8);
    EXPECT_THROW(sk.setSkin("silver"), SkeletonError);
  }
}

// Each edit breaks one thing in a document that otherwise reads. The expected names include their
// quotation marks, so the error must quote the name exactly; a word that merely contains "arm"
// would not match.
TEST(SkeletonRuntime, BrokenDataIsRefusedWithTheCulpritNamed) {
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    const char* named;
  };
  const std::vector<Case> cases = {
      {"a slot on a missing bone", [](json& d) { d["slots"][0]["bone"] = "elbow"; }, "\"elbow\""},
      {"a bone whose parent is missing", [](json& d) { d["bones"][2]["parent"] = "shoulder"; }, "\"shoulder\""},
      {"a second root", [](json& d) { d["bones"][3].erase("parent"); }, "\"free\""},
      {"a bone named twice", [](json& d) { d["bones"][3]["name"] = "arm"; }, "\"arm\""},
      {"an animated bone that does not exist", [](json& d) { d["animations"]["go"]["bones"]["knee"]["rotate"] = json::array(); }, "\"knee\""},
      {"an animated slot that does not exist", [](json& d) { d["animations"]["go"]["slots"]["hat"]["alpha"] = json::array(); }, "\"hat\""},
      {"a skin for a slot that does not exist", [](json& d) { d["skins"]["default"]["cape"] = json::object(); }, "\"cape\""},
      {"a setup attachment no skin has", [](json& d) { d["slots"][1]["attachment"] = "ring"; }, "\"ring\""},
      {"a timeline switching to an unknown attachment",
       [](json& d) { d["animations"]["go"]["slots"]["tip"]["attachment"] = {{{"name", "star"}}}; }, "\"star\""},
      {"a mesh", [](json& d) { d["skins"]["default"]["tip"]["dot"]["type"] = "mesh"; }, "\"mesh\""},
      {"an unknown timeline", [](json& d) { d["animations"]["go"]["bones"]["arm"]["wiggle"] = json::array(); }, "\"wiggle\""},
      {"keys out of order",
       [](json& d) { d["animations"]["go"]["bones"]["arm"]["rotate"] = {{{"time", 1}}, {{"time", 0.5}}}; }, "\"arm\""},
      {"a bad colour", [](json& d) { d["slots"][0]["color"] = "red"; }, "\"body\""},
      {"constraints", [](json& d) { d["ik"] = {{{"name", "reach"}}}; }, "\"ik\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json doc = chainDocument();
    c.edit(doc);
    try {
      readSkeletonData(doc, "broken");
      // Reached only if the reader returned normally. An exception of another type is not caught
      // below and ends the whole test as a failure, so broken data has to surface as a
      // SkeletonError.
      ADD_FAILURE() << "accepted";
    } catch (const SkeletonError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.named), std::string::npos) << message;
      EXPECT_NE(message.find("\"broken\""), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace engine::skeleton

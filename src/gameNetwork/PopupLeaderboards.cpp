/*
 * Builds a popup with three mode tabs, a top table, the player's own table and a name line, and
 * fills it from the scores server. Data comes in through reload(), which blanks both tables, signs
 * in first when there is no connection, then sends two requests whose answers go through
 * showBoard() and paintName(). Editing runs from startEditing() through onNameKey() or
 * onNameText(), which change draft_, to finishEditing(), which may send it. The flags open_,
 * settled_ and editing_ decide what is allowed at a moment, and paintName() ends in offerField(),
 * so the platform's text field follows them.
 */
#include "gameNetwork/PopupLeaderboards.h"

#include <algorithm>
#include <cctype>

#include "engine/Engine.h"
#include "engine/anim/Owned.h"
#include "gameNetwork/GameNetworkFunction.h"
#include "persistence/GameDataManager.h"
#include "persistence/ScoreManager.h"
#include "ui/Device.h"
#include "ui/Focus.h"
#include "ui/TextureManager.h"

namespace tintara {
namespace {

// At the hd design size (640 wide); scaled by the device.
constexpr double kWidth = 600, kHeight = 960;
constexpr double kRowStep = 44;
// Heights are measured from the popup's middle. The ten top rows run from -262 to -262 + 9 * 44 =
// 134, the heading of the player's rows stands at 188, and those rows at 238, 282 and 326, which
// leaves the name line at 410 clear.
constexpr double kTopY = -262, kAroundY = 238, kNameY = 410;
// From the name line's start to a little before the name's button.
constexpr double kNameRoom = 286;
const char* const kFont = "King Of The Hill 2_0";
const char* const kModeTitles[3] = {"Classic", "Super", "Frozen"};

// The game's popup colours: a night-blue plate with a golden rim and golden titles.
constexpr double kPlate[3] = {24, 36, 78}, kRim[3] = {255, 214, 90}, kTab[3] = {52, 72, 140},
                 kTabOn[3] = {236, 150, 40}, kMine[3] = {120, 255, 140}, kPlain[3] = {255, 255, 255};


// The device's scale, made smaller where the screen is shorter than the popup.
double ds() { return std::min(device().deviceScale, app().contentHeight() / (kHeight + 40)); }

void paint(engine::DisplayObject& o, const double (&c)[3]) { o.setFillColor(c[0], c[1], c[2]); }

constexpr std::size_t kNameLength = 16;

// A character of the server's name rule (ASCII letters and digits, space, -_.).
bool isNameCharacter(unsigned char c) {
  // The range test comes first, so std::isalnum, whose answer above 0x7F depends on the locale, is
  // not asked about the bytes of a multi-byte character.
  return c < 0x80 && (std::isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '.');
}

// The keys a name is typed with: the characters of the server's rule, and Enter.
bool isTypingKey(const std::string& key) {
  if (key == "enter" || key == "return" || key == "space") return true;
  if (key.size() != 1) return false;
  const unsigned char c = static_cast<unsigned char>(key[0]);
  return std::isalnum(c) || c == '-' || c == '.' || c == '_';
}

}  // namespace

PopupLeaderboards::PopupLeaderboards() : HidablePopup(PopupParams{}) {
  auto& ctx = app().display().context();
  content_ = std::make_shared<engine::Group>(ctx);
  auto rim = std::make_shared<engine::RoundedRect>(ctx, kWidth * ds(), kHeight * ds(), 36 * ds());
  paint(*rim, kRim);
  content_->insert(rim);
  // Inserted after the rim and 12 smaller both ways, so 6 units of the rim show around it.
  auto plate = std::make_shared<engine::RoundedRect>(ctx, (kWidth - 12) * ds(), (kHeight - 12) * ds(), 32 * ds());
  paint(*plate, kPlate);
  content_->insert(plate);

  auto title = text(*content_, 0, -kHeight / 2 + 60, 48, 0.5);
  title->setText("Leaderboards");
  paint(*title, kRim);

  auto close = std::make_shared<ActionButton>(
      WidgetParams{{"normal", DisplayObjectPtr(TextureManager::getSprite("tip_close_normal.png"))},
                   {"active", DisplayObjectPtr(TextureManager::getSprite("tip_close_active.png"))}});
  close->setName("btnClose");
  close->setPosition((kWidth / 2 - 50) * ds(), (-kHeight / 2 + 50) * ds());
  content_->insert(close);
  (void)close->addEventListener("performAction", [this](const engine::Event&) { hide(); });

  for (int i = 0; i < 3; ++i) {
    // A copy for the tab's listener, which outlives this loop. kModeTitles has to keep the order
    // of gameModes, since one index serves both.
    const std::string mode = gameModes[i];
    std::shared_ptr<engine::RoundedRect> tabPlate;
    // The centres fall at -190, 0 and 190; with plates 180 wide, 10 units stay free between them.
    auto tab = button(*content_, std::string("btn") + kModeTitles[i], kModeTitles[i], (i - 1) * 190.0,
                      -kHeight / 2 + 140, 180, 64, &tabPlate);
    (void)tab->addEventListener("performAction", [this, mode](const engine::Event&) { selectMode(mode); });
    tabs_.push_back({mode, tab});
    tabPlates_.push_back(tabPlate);
  }

  auto makeRows = [this](std::vector<Row>& rows, int count, double y0) {
    for (int i = 0; i < count; ++i) {
      const double y = y0 + i * kRowStep;
      // Rank and name are held by their left edges and the score by its right edge, so the digits
      // of the scores line up.
      rows.push_back({text(*content_, -250, y, 28, 0), text(*content_, -170, y, 28, 0), text(*content_, 250, y, 28, 1)});
    }
  };
  makeRows(top_, kTopCount, kTopY);
  aroundLabel_ = text(*content_, 0, kAroundY - 50, 30, 0.5);
  aroundLabel_->setText("Your place");
  paint(*aroundLabel_, kRim);
  makeRows(around_, kAroundCount, kAroundY);
  // Shares the height of the fifth top row (-262 + 4 * 44 = -86), which is blank while a board is
  // being loaded.
  status_ = text(*content_, 0, kTopY + 4 * kRowStep, 28, 0.5);

  nameLine_ = text(*content_, -250, kNameY, 30, 0);
  nameButton_ = button(*content_, "btnName", "Change name", 160, kNameY, 220, 60);
  (void)nameButton_->addEventListener("performAction", [this](const engine::Event&) {
    if (editing_) finishEditing(true);
    else startEditing();
  });
  setContent(content_);
}

std::shared_ptr<engine::Text> PopupLeaderboards::text(engine::Group& parent, double x, double y, double size,
                                                      double anchorX) {
  // Callers pass design units; size and position are scaled here, so a caller that scaled them too
  // would do it twice.
  engine::TextOptions options;
  options.font = kFont;
  options.fontSize = size * ds();
  auto t = std::make_shared<engine::Text>(app().display().context(), options);
  t->setAnchorX(anchorX);
  t->setPosition(x * ds(), y * ds());
  paint(*t, kPlain);
  parent.insert(t);
  return t;
}

std::shared_ptr<ActionButton> PopupLeaderboards::button(engine::Group& parent, const std::string& name,
                                                        const std::string& label, double x, double y, double w,
                                                        double h, std::shared_ptr<engine::RoundedRect>* plate) {
  auto& ctx = app().display().context();
  auto face = [&](bool pressed) {
    auto group = std::make_shared<engine::Group>(ctx);
    auto back = std::make_shared<engine::RoundedRect>(ctx, w * ds(), h * ds(), 16 * ds());
    paint(*back, pressed ? kTabOn : kTab);
    group->insert(back);
    // face() runs once per state, and the caller gets the plate of the unpressed one. paintTabs()
    // recolours that plate to mark the chosen tab, while the pressed plate keeps its colour.
    if (!pressed && plate) *plate = back;
    engine::TextOptions options;
    options.text = label;
    options.font = kFont;
    options.fontSize = 28 * ds();
    auto t = std::make_shared<engine::Text>(ctx, options);
    paint(*t, kPlain);
    group->insert(t);
    return group;
  };
  auto b = std::make_shared<ActionButton>(
      WidgetParams{{"normal", DisplayObjectPtr(face(false))}, {"active", DisplayObjectPtr(face(true))}});
  b->setName(name);
  b->setPosition(x * ds(), y * ds());
  parent.insert(b);
  return b;
}

void PopupLeaderboards::showLeaderboards() {
  auto popup = Popup::singleOrCreate<PopupLeaderboards>();
  // Comes before selectMode() because it sets open_, which the sign-in's callback checks before it
  // reloads. If the popup is open already, this returns at once and the boards are still asked for
  // again.
  popup->show();
  popup->selectMode(popup->mode());
}

std::shared_ptr<PopupLeaderboards> PopupLeaderboards::current() { return Popup::single<PopupLeaderboards>(); }

void PopupLeaderboards::paintTabs() {
  for (std::size_t i = 0; i < tabs_.size(); ++i) paint(*tabPlates_[i], tabs_[i].first == mode_ ? kTabOn : kTab);
}

void PopupLeaderboards::setStatus(const std::string& status) { status_->setText(status); }

void PopupLeaderboards::showBoard(std::vector<Row>& rows, const ScoresClient::Board& board) {
  auto* client = GameNetworkFunction::scoresClient();
  // Walks the fixed rows, not the entries: seven entries in ten rows leave the last three blank,
  // entries beyond the rows are ignored, and an empty board clears the table.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto& row = rows[i];
    const bool shown = i < board.entries.size();
    const auto* e = shown ? &board.entries[i] : nullptr;
    row.mine = e && client && e->id == client->playerId();
    // Set when the player's own row is found and not cleared otherwise, so the name line keeps its
    // text while reload() blanks the tables.
    if (row.mine) shownName_ = e->name;
    row.rank->setText(e ? std::to_string(e->rank) + "." : "");
    row.name->setText(e ? e->name : "");
    row.score->setText(e ? std::to_string(e->score) : "");
    // Both colours have to be set, as the rows are reused: one that was the player's in the last
    // mode may be someone else's in this one.
    for (auto* t : {row.rank.get(), row.name.get(), row.score.get()}) paint(*t, row.mine ? kMine : kPlain);
  }
}

void PopupLeaderboards::paintName() {
  auto* client = GameNetworkFunction::scoresClient();
  if (editing_) {
    nameLine_->setText("Name: " + draft_ + "_");
  } else {
    // Until the player gives one, the name the server gave them.
    const std::string name = client && !client->name().empty() ? client->name() : shownName_;
    nameLine_->setText(name.empty() ? "" : "Name: " + name);
  }
  // A long name is drawn narrower rather than under the button beside it.
  const double room = kNameRoom * ds(), width = nameLine_->width();
  nameLine_->setXScale(width > room ? room / width : 1);
  offerField();
}

void PopupLeaderboards::offerField() {
  auto& input = app().textInput();
  // The field needs an open popup at rest and a connection. Losing one of these withdraws a field
  // offered earlier, and offered_ keeps a second withdrawal from being sent.
  if (!open_ || !settled_ || !GameNetworkFunction::isConnect()) {
    if (offered_) input.withdraw();
    offered_ = false;
    return;
  }
  auto* client = GameNetworkFunction::scoresClient();
  const auto b = nameButton_->contentBounds();
  engine::TextField field;
  field.x = b.xMin;
  field.y = b.yMin;
  field.width = b.xMax - b.xMin;
  field.height = b.yMax - b.yMin;
  field.editing = editing_;
  // What the editing starts from, so that the keyboard's text and the game's agree from the first key.
  field.text = editing_ ? draft_ : client ? client->name() : "";
  field.maxLength = kNameLength;
  // The callbacks hold the popup weakly, so the platform's field does not keep it alive, and a
  // call that comes after its end does nothing.
  const std::weak_ptr<PopupLeaderboards> weak =
      std::static_pointer_cast<PopupLeaderboards>(shared_from_this());
  input.offer(
      field,
      [weak](const std::string& text) {
        if (auto self = weak.lock(); self && !self->isDestroyed()) self->onNameText(text);
      },
      [weak] {
        if (auto self = weak.lock(); self && !self->isDestroyed() && self->editing_) self->finishEditing(true);
      });
  offered_ = true;
}

void PopupLeaderboards::onNameText(const std::string& text) {
  if (!editing_) return;
  // Built afresh, since the keyboard sends the whole text and not one key. Characters outside the
  // rule are skipped and those past the sixteenth dropped: "Zoë 7" in UTF-8 becomes "Zo 7".
  // Capitals are left as typed, unlike in onNameKey().
  std::string name;
  for (unsigned char c : text)
    if (isNameCharacter(c) && name.size() < kNameLength) name += static_cast<char>(c);
  draft_ = name;
  paintName();
}

void PopupLeaderboards::selectMode(const std::string& mode) {
  // Stored first, because both paintTabs() and reload() read it.
  mode_ = mode;
  paintTabs();
  reload();
}

void PopupLeaderboards::reload() {
  // Both answers carry this number. If request 5 is still under way when another tab raises it to
  // 6, the answers to 5 are dropped and cannot fill the new tab's tables.
  const unsigned request = ++request_;
  // Cleared before anything is asked, so the rows of the previous mode do not stand under the new
  // tab while waiting or after a failure.
  showBoard(top_, {});
  showBoard(around_, {});
  paintName();
  auto* client = GameNetworkFunction::scoresClient();
  if (!client) {
    setStatus("No scores server is set.");
    return;
  }
  if (!GameNetworkFunction::isConnect()) {
    setStatus("Signing in...");
    // The one sign-in slot also brings the records in step, as the menu's would.
    GameNetworkFunction::setup([weak = std::weak_ptr<PopupLeaderboards>(
                                    std::static_pointer_cast<PopupLeaderboards>(shared_from_this()))] {
      // These two calls run even if the popup has been closed or destroyed meanwhile; the reload
      // after them needs it alive and open.
      ScoreManager::instance().checkUploadHighScore();
      ScoreManager::instance().loadCurrentPlayerHighScore();
      if (auto self = weak.lock(); self && !self->isDestroyed() && self->open_) self->reload();
    });
    return;
  }
  setStatus("Loading...");
  // The flag false asks for the top board, true below for the player's own part. The two answers
  // are handled apart, so they may arrive in either order.
  client->board(mode_, false, kTopCount, engine::owned(*this, [request](PopupLeaderboards& self, const ScoresClient::Board& b) {
    if (request != self.request_) return;
    self.showBoard(self.top_, b);
    // Follows showBoard(), which may just have found the name to show in shownName_.
    self.paintName();
    self.setStatus(!b.ok ? "The scores server cannot be reached." : b.entries.empty() ? "No games yet" : "");
  }));
  client->board(mode_, true, kAroundCount,
                engine::owned(*this, [request](PopupLeaderboards& self, const ScoresClient::Board& b) {
                  if (request != self.request_) return;
                  self.showBoard(self.around_, b);
                  self.paintName();
                  // Written on both outcomes, so a "no game yet" from another mode does not stay.
                  // A failure is told by the status line, which the top board's answer sets.
                  self.aroundLabel_->setText(b.ok && b.entries.empty() ? "Your place: no game yet" : "Your place");
                }));
}

void PopupLeaderboards::onSignInFailed() {
  // A failure that arrives after the popup was closed, or once a connection exists, changes
  // nothing.
  if (open_ && !GameNetworkFunction::isConnect()) setStatus("The scores server cannot be reached.");
}

void PopupLeaderboards::startEditing() {
  if (!GameNetworkFunction::isConnect()) return;
  auto* client = GameNetworkFunction::scoresClient();
  editing_ = true;
  // Starts from the client's name alone, as offerField() does. A player who has a name just from
  // the boards sees it shown, but begins with an empty draft.
  draft_ = client && !client->name().empty() ? client->name() : "";
  paintName();
  auto typed = [weak = std::weak_ptr<PopupLeaderboards>(
                    std::static_pointer_cast<PopupLeaderboards>(shared_from_this()))](const engine::KeyEvent& e) {
    auto self = weak.lock();
    // The back key is passed on, so that it reaches onKeyEvent(), which does the rubbing out.
    if (!self || self->isDestroyed() || !self->editing_ || e.keyName == "back") return false;
    // The release of a key it typed is its own too, so that nothing else sees half a key.
    return e.phase == engine::KeyPhase::Down ? self->onNameKey(e.keyName) : isTypingKey(e.keyName);
  };
  // The game's key controls hand the typing keys over first; without them, the runtime's keys.
  Focus::instance().setTextEntry(typed);
  // The subscription keeps the listener for the length of the editing; finishEditing() resets it
  // and clears the Focus entry too.
  keys_ = app().runtime().addKeyListener(typed);
}

bool PopupLeaderboards::onNameKey(const std::string& key) {
  if (!editing_ || !isTypingKey(key)) return false;
  if (key == "enter" || key == "return") {
    finishEditing(true);
    return true;
  }
  // The keys j, o, space, m give "Jo M": the first letter meets an empty draft, and the m follows
  // a space. Digits and signs pass through std::toupper unchanged.
  std::string add = key == "space" ? " " : key;
  // The first letter of the name, and of each word, as a capital.
  if (draft_.empty() || draft_.back() == ' ') add[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(add[0])));
  // At sixteen characters the key adds nothing, but it still counts as used and goes no further.
  if (draft_.size() < kNameLength) draft_ += add;
  paintName();
  return true;
}

bool PopupLeaderboards::onKeyEvent() {
  if (!editing_) return HidablePopup::onKeyEvent();
  // While typing, the back key rubs out; on an empty name it ends the editing.
  if (draft_.empty()) {
    finishEditing(false);
  } else {
    draft_.pop_back();
    paintName();
  }
  return true;
}

void PopupLeaderboards::finishEditing(bool send) {
  // Cleared before paintName(), which then shows the stored name without the cursor and offers the
  // field as not being edited.
  editing_ = false;
  keys_.reset();
  Focus::instance().setTextEntry(nullptr);
  auto* client = GameNetworkFunction::scoresClient();
  const std::string draft = draft_;
  paintName();
  // Leaving without sending, having no client, or an unchanged name ends here without a request.
  if (!send || !client || draft == client->name()) return;
  if (!ScoresClient::validName(draft)) {
    setStatus("A name is 1-16 letters, digits, spaces and -_.");
    return;
  }
  nameLine_->setText("Name: " + draft + " ...");
  client->setName(draft, engine::owned(*this, [](PopupLeaderboards& self, bool ok, const std::string& problem) {
    // Takes the " ..." off the line on success and failure alike. The problem "name" is a code and
    // is put into words; other problems are shown as they come.
    self.paintName();
    if (!ok) {
      self.setStatus(problem == "name" ? "A name is 1-16 letters, digits, spaces and -_." : problem);
      return;
    }
    // The boards carry the player's name in their rows, so they are asked for again once it has
    // changed.
    self.reload();
  }));
}

nlohmann::json PopupLeaderboards::dumpState() const {
  auto rows = [](const std::vector<Row>& list) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : list)
      if (!r.rank->text().empty()) out.push_back({r.rank->text(), r.name->text(), r.score->text(), r.mine});
    return out;
  };
  return {{"mode", mode_}, {"status", status_->text()}, {"top", rows(top_)}, {"around", rows(around_)},
          {"name", nameLine_->text()}, {"editing", editing_}};
}

void PopupLeaderboards::show(Completion done) {
  // A call while the popup is open or locked is dropped, and its `done` is not called.
  if (open_ || locked()) return;
  open_ = true;
  toFront();
  HidablePopup::show([this, done = std::move(done)] {
    // Set when the opening has finished, because offerField() takes the button's bounds, which
    // have to be those of its resting place.
    settled_ = true;
    offerField();
    if (done) done();
  });
}

void PopupLeaderboards::hide(Completion done) {
  if (!open_ || locked()) return;
  // The order matters: the editing gives its keys back first, then settled_ goes false so that
  // offerField() withdraws the field before the popup moves away. open_ stays true until the end,
  // so show() is refused during the closing.
  if (editing_) finishEditing(false);
  settled_ = false;
  offerField();
  HidablePopup::hide([this, done = std::move(done)] {
    open_ = false;
    if (done) done();
  });
}

}  // namespace tintara

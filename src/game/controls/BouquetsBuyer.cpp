/*
 * Runs one buyer place through its cycle: empty, waiting to order, comb ordered, coins to collect,
 * empty again. No variable names the phase; it is read from picture_, order_ and coins_, so these
 * must change together. tick counts the waits down, on_click moves the cycle on from a press on
 * the place or its balloon, and receive turns the order into coins. BouquetsControl decides on
 * arrivals once arrival_wait_ has run out.
 */
#include "game/controls/BouquetsBuyer.h"

#include <list>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/CursorEvents.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/TextSpot.h"
#include "framework/plinth/Tooltip.h"
#include "game/app/App.h"
#include "game/board/BoardManager.h"
#include "game/board/Comb.h"
#include "game/board/CombsManager.h"
#include "game/board/GameSound.h"
#include "game/board/animations/GetGoldEffectController.h"
#include "game/controls/BuyerBalloon.h"
#include "game/controls/BuyerPictures.h"
#include "game/controls/ImageWithTextControl.h"
#include "game/controls/PlayedLevel.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "platform/system/crand.h"
#include "zelvo/text_template.h"

namespace zelvo::kandrel {

namespace {

using zelvo::plinth::Point;

constexpr int kOrderTries = 20;
constexpr int kCoinSpacing = 5;
constexpr float kCoinInterval = 0.2f;
// Asked again at the next step while the cursor rests on the buyer.
constexpr float kOrderRetry = 0.01f;
constexpr int kTooltipTextWidth = 200;
constexpr int kTooltipGap = 5;
constexpr float kCombHintScale = 0.75f;
constexpr float kOrderHintScale = 0.85f;
constexpr float kGoldHintScale = 0.75f;
constexpr const char* kFont = "root/buyers/font";

// A random time in [base, base + spread] seconds.
float random_wait(float base, float spread) {
    return base + spread * static_cast<float>(platform::CRand()) / platform::kCRandMax;
}

// The result points at the image but shares ownership of the handle, so the handle lives as long
// as any copy of the pointer does.
std::shared_ptr<Plinth::Image> shared_skin_image(const std::string& id) {
    auto handle = std::make_shared<Plinth::SharedImageHandle>(zelvo::plinth::skin()->image(id));
    return std::shared_ptr<Plinth::Image>(handle, handle->GetImage());
}

// White text on a transparent image.
void draw_white_text(Plinth::MemoryImage& image, Plinth::Font* font, const std::string& text, int x, int y) {
    Plinth::Graphics g(&image);
    g.SetFont(font);
    g.SetColor(Plinth::Color(255, 255, 255));
    g.DrawText(text, x, y);
}

}  // namespace

// Random waits keep the places from acting in step: the first buyer may arrive after 1 to 2 s and
// asks to order 1 to 6 s later at the earliest.
BouquetsControl::Buyer::Buyer(BouquetsControl& control, const std::string& skin_key, PlayedLevel& level,
                              const CombProbabilities& probabilities, const CombKinds& kinds,
                              GetGoldEffectController* gold)
    : Control(control, skin_key),
      level_(level),
      probabilities_(probabilities),
      kinds_(kinds),
      gold_(gold),
      coin_(shared_skin_image("root/buyers/gold")),
      gold_target_(zelvo::plinth::skin()->position("root/bouquets/gold_target")),
      gold_start_(zelvo::plinth::skin()->offset("root/bouquets/gold_start")),
      order_wait_(random_wait(1.0f, 5.0f)),
      arrival_wait_(random_wait(1.0f, 1.0f)) {}

BouquetsControl::Buyer::~Buyer() = default;

// Runs one of two clocks: arrival_wait_ while the place is empty, order_wait_ while a buyer stands
// there without an order. A spent arrival_wait_ has no effect here; BouquetsControl::update sees
// it and calls arrive.
void BouquetsControl::Buyer::tick(float dt) {
    if (!has_buyer()) {
        if (arrival_wait_ > 0) arrival_wait_ -= dt;
        return;
    }
    // A wait of 0 or less means the buyer has already asked or been clicked, so the balloon isn't
    // rebuilt at every step.
    if (order_ || order_wait_ <= 0) return;
    order_wait_ -= dt;
    if (order_wait_ > 0) return;
    // The retry wait is tiny but above 0, because 0 would pass for already asked.
    if (hovered_)
        order_wait_ = kOrderRetry;
    else
        show_order_balloon();
}

// Marks the picture as in use until collect_gold gives it back. order_wait_ was set before the
// buyer came and only starts to run now.
void BouquetsControl::Buyer::arrive(const std::string& picture_key) {
    play_game_sound("/bouquets/wait");
    buyer_pictures_in_use().insert(picture_key);
    set_picture(picture_key);
    invalidate();
}

// picture_ is a raw pointer obtained from picture_handle_, so the handle is assigned first and
// kept beside it. has_buyer() reads picture_, so this also decides whether the place counts as
// taken.
void BouquetsControl::Buyer::set_picture(const std::string& key) {
    picture_key_ = key;
    picture_handle_ = key.empty() ? Plinth::SharedImageHandle() : zelvo::plinth::skin()->image(key);
    picture_ = picture_handle_.GetImage();
}

// Expects a buyer in place; handle and click_at check for one first. Coins come before ordering,
// and while a comb is on order a click does nothing, since only its delivery moves the buyer on.
void BouquetsControl::Buyer::on_click() {
    if (coins_ > 0)
        collect_gold();
    else if (!order_)
        place_order();
}

void BouquetsControl::Buyer::place_order() {
    // Ends the countdown for the paying phase too: order_ is null again by then, and a wait still
    // running would put the order balloon over the gold one.
    order_wait_ = 0;
    BoardManager* board = level_.board_manager();
    if (!board) return;
    CombsManager& combs = level_.combs_manager();
    // If all 20 random combs are refused, nothing is ordered and the balloon stays as it was.
    // order_ is still null, so another click starts a new search.
    for (int i = 0; i < kOrderTries; ++i) {
        std::shared_ptr<Comb> comb = probabilities_.create_comb(kinds_);
        if (!comb || combs.contains(*comb)) continue;
        // A pattern the board already shows would be completed at once.
        std::list<CellList> found;
        comb->find_matches(board->views(), found);
        if (!found.empty()) continue;
        // comb is empty after the move, so the steps below use order_. The manager gets the same
        // pointer, by which BouquetsControl::place_of later finds this buyer.
        order_ = std::move(comb);
        order_->build_image();
        combs.add(order_);
        show_comb_balloon();
        return;
    }
}

// Expects more than 0 coins: with none, the buyer would look as if he had not ordered, and a click
// would order anew. Once order_ is dropped, place_of no longer finds this place.
void BouquetsControl::Buyer::receive(int coins) {
    coins_ = coins;
    order_.reset();
    show_gold_balloon();
}

void BouquetsControl::Buyer::collect_gold() {
    play_game_sound("/bouquets/gather_gold");
    // Must come before set_picture, which overwrites picture_key_ and would leave the old picture
    // marked as in use.
    buyer_pictures_in_use().erase(picture_key_);
    set_picture(std::string());
    const Point at = absolute_position();
    const Point coin_size{coin_->GetWidth(), coin_->GetHeight()};
    // The coins' callbacks hold a reference to this stat and not to the buyer, so the place may go
    // while coins are in flight, but the stat must outlive them.
    GameStat& stat = level_.game().stat();
    for (int i = 0; i < coins_; ++i) {
        // With 3 coins, i = 0, 1, 2 start 0, 5 and 10 above gold_start_ and leave after 0.4, 0.2
        // and 0 s.
        const Point from{at.x + gold_start_.x, at.y + gold_start_.y - kCoinSpacing * i};
        // The top coin leaves first.
        const float delay = static_cast<float>(coins_ - i - 1) * kCoinInterval;
        if (gold_)
            gold_->fly(coin_, from, gold_target_, coin_size, delay, [&stat] { stat.add_gold(1); });
        else
            stat.add_gold(1);
    }
    coins_ = 0;
    // Both waits are renewed here because arrive sets neither. The next buyer may come after 5 to
    // 10 s, later than the first one did.
    order_wait_ = random_wait(1.0f, 5.0f);
    arrival_wait_ = random_wait(5.0f, 5.0f);
    remove_balloon();
    invalidate();
}

void BouquetsControl::Buyer::show_order_balloon() {
    play_game_sound("/bouquets/order");
    Plinth::Font* font = zelvo::plinth::skin()->font(kFont);
    const std::string text = zelvo::plinth::skin()->text("root/tooltips/@bouquet_order");
    auto image = std::make_shared<Plinth::MemoryImage>();
    image->Allocate(font->TextWidth(text), font->GetHeight());
    image->ClearPixels();
    draw_white_text(*image, font, text, 0, font->GetAscent());
    show_balloon(std::move(image), true);
}

void BouquetsControl::Buyer::show_comb_balloon() {
    play_game_sound("/bouquets/comb");
    auto image = std::make_shared<Plinth::MemoryImage>();
    image->Allocate(order_->width(), order_->height());
    image->ClearPixels();
    {
        Plinth::Graphics g(image.get());
        order_->draw(0, 0, g);
    }
    // No click handler is needed, as on_click does nothing while a comb is on order.
    show_balloon(std::move(image), false);
}

void BouquetsControl::Buyer::show_gold_balloon() {
    play_game_sound("/bouquets/gold");
    Plinth::Font* font = zelvo::plinth::skin()->font(kFont);
    const std::string text = "x" + std::to_string(coins_);
    const int coin_width = coin_->GetWidth();
    const int coin_height = coin_->GetHeight();
    auto image = std::make_shared<Plinth::MemoryImage>();
    image->Allocate(coin_width + font->TextWidth(text), coin_height);
    image->ClearPixels();
    {
        Plinth::Graphics g(image.get());
        g.DrawImageAt(coin_.get(), 0, 0);
    }
    // Centres the text line on the coin: a coin 30 high and a font 20 high shift it down by 5.
    draw_white_text(*image, font, text, coin_width,
                    font->GetAscent() + (coin_height - font->GetHeight()) / 2);
    show_balloon(std::move(image), true);
}

// The click handler captures this, which holds because the buyer owns the balloon and gives it up
// no later than its own end. Without a session the balloon is built with a null screen system.
void BouquetsControl::Buyer::show_balloon(std::shared_ptr<Plinth::MemoryImage> image, bool clickable) {
    remove_balloon();
    std::function<void()> click;
    if (clickable) click = [this] { on_click(); };
    GameSession* session = level_.game().session();
    zelvo::plinth::ScreenSystem* screens = session ? session->app().screen_system() : nullptr;
    balloon_ = std::make_unique<BuyerBalloon>(screens, *this, std::move(image), std::move(click));
    balloon_->place(absolute_position(), size().x);
}

void BouquetsControl::Buyer::remove_balloon() { balloon_.reset(); }

// Balloon and hover flag are left out: restore rebuilds the balloon from the other fields, and the
// next cursor motion sets the flag.
BuyerRecord BouquetsControl::Buyer::record() const {
    return {order_, coins_, picture_key_, arrival_wait_, order_wait_};
}

// Loads the fields, then shows the balloon that fits the phase, which also plays that balloon's
// sound. Unlike place_order, it doesn't add the comb to the manager.
void BouquetsControl::Buyer::restore(const BuyerRecord& record) {
    // Cleared first, since it points at an image of the handle released next.
    picture_ = nullptr;
    picture_handle_ = Plinth::SharedImageHandle();
    remove_balloon();
    order_ = record.order;
    coins_ = record.coins;
    picture_key_ = record.picture_key;
    arrival_wait_ = record.arrival_wait;
    order_wait_ = record.order_wait;
    if (!picture_key_.empty()) {
        buyer_pictures_in_use().insert(picture_key_);
        set_picture(picture_key_);
    }
    // Without a picture the place counts as empty, so it gets no balloon whatever the other fields
    // hold.
    if (!picture_) return;
    // A buyer with neither order nor coins gets the order balloon only if his wait has run out;
    // otherwise tick shows it later.
    if (order_)
        show_comb_balloon();
    else if (coins_ <= 0) {
        if (order_wait_ <= 0) show_order_balloon();
    } else
        show_gold_balloon();
}

// The view carries raw pointers to the balloon's frame and the picture, so take a new one after
// the buyer changes phase.
BouquetsControl::BuyerView BouquetsControl::Buyer::view() const {
    return {balloon_ ? &balloon_->frame() : nullptr, picture_, absolute_position()};
}

// Tests the phases in the same order as restore: the comb on order, then a buyer still to order,
// then the coins held.
std::shared_ptr<zelvo::plinth::Control> BouquetsControl::Buyer::tooltip() const {
    if (!has_buyer()) return nullptr;
    zelvo::plinth::Skin* skin = zelvo::plinth::skin();
    auto text = std::make_shared<zelvo::plinth::TextSpot>();
    text->set_font(skin->font("root/tooltips/tooltip/font"));
    text->set_size(kTooltipTextWidth, 0);
    std::shared_ptr<ImageWithTextControl> content;
    if (order_) {
        text->set_text(skin->text("root/tooltips/@bouquet_comb_hint"));
        content = std::make_shared<ImageWithTextControl>(std::shared_ptr<Plinth::Image>(order_->picture()),
                                                         kCombHintScale, text, kTooltipGap);
    } else if (coins_ < 1) {
        text->set_text(skin->text("root/tooltips/@bouquet_order_hint"));
        content = std::make_shared<ImageWithTextControl>(picture_, kOrderHintScale, text, kTooltipGap);
    } else {
        zelvo::TextTemplate values;
        values.set_number("%gold%", coins_);
        text->set_text(skin->format_text("root/tooltips/@bouquet_gold_hint", values));
        content = std::make_shared<ImageWithTextControl>(coin_, kGoldHintScale, text, kTooltipGap);
    }
    return std::make_shared<zelvo::plinth::Tooltip>("root/tooltips/tooltip", content);
}

zelvo::plinth::EventResult BouquetsControl::Buyer::accepts(zelvo::plinth::events::Event& event) {
    return dynamic_cast<zelvo::plinth::CursorEvent*>(&event) != nullptr;
}

// A motion only sets hovered_, with which tick holds back the order balloon, and returns false so
// that other controls get it too. A press is taken only over a place with a buyer.
zelvo::plinth::EventResult BouquetsControl::Buyer::handle(zelvo::plinth::events::Event& event) {
    if (const auto* move = dynamic_cast<const zelvo::plinth::PositionEvent*>(&event)) {
        hovered_ = contains(move->position());
        return false;
    }
    const auto* press = dynamic_cast<const zelvo::plinth::SelectPressEvent*>(&event);
    if (!press || !has_buyer() || !contains(press->position())) return false;
    on_click();
    return true;
}

void BouquetsControl::Buyer::draw(Plinth::Graphics& g) {
    if (picture_) g.DrawImageAt(picture_, 0, 0);
}

}  // namespace zelvo::kandrel

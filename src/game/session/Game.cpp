#include "game/session/Game.h"

#include "game/levels/Level.h"
#include "game/session/GameHolder.h"

namespace zelvo::kandrel {

Game::Game(const std::string& root, const std::string& name, GameSession* session)
    : holder_(std::make_shared<GameHolder>()),
      session_(session),
      stat_(*this),
      root_(root),
      name_(name),
      path_(root + "/" + name) {
    holder_->set_game(this);
}

Game::~Game() {
    level_.reset();
    holder_->set_game(nullptr);
}

}  // namespace zelvo::kandrel

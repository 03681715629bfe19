#include "game/main/GameEntry.h"

int main() { return zelvo::kandrel::run_game(); }

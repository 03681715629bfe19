#pragma once
#include <set>
#include <string>

namespace zelvo::kandrel {

// The buyers' pictures are the skin images "root/buyers/buyer_" followed by 0, 1, 2, ...

// The picture keys shown by some buyer place now, for the whole process, so that two buyers
// seldom look alike.
std::set<std::string>& buyer_pictures_in_use();

// How many consecutive buyer pictures, from number 0, the current skin has.
int count_buyer_pictures();

// A picture not in use, chosen at random among `count`; after 20 tries in use the picture
// number 0. With no pictures at all, an empty key.
std::string pick_buyer_picture(int count);

}  // namespace zelvo::kandrel

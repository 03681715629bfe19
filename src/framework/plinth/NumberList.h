#pragma once
#include <string>
#include <vector>

namespace zelvo::plinth {

// Up to `limit` integers of a skin value: blanks before a number are skipped and exactly one
// character after each number is its separator, so "10 20", "10,20" and "10x20" read as two
// numbers while "10 ,20" stops after the first.
std::vector<int> read_number_list(const std::string& text, size_t limit);

}  // namespace zelvo::plinth

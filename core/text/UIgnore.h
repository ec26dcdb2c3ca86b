// Ignore: the one place where a result that is not needed is dropped, visibly.
#pragma once

inline void Ignore(const bool&) {}
inline void Ignore(const int&) {}

#pragma once

#include <stdexcept>

// An INI file that exists but cannot be read (no permission, a folder in its place).
// A missing file is not an error: every lookup then gives its default.
class IniReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
